#include "resources/Resources.h"

#include <QApplication>

#include <gtest/gtest.h>

// One widget application for the whole run, off-screen unless told otherwise, with the artwork.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    norvalis::norvalisInitResources();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
