#pragma once

#include <filesystem>

namespace norvalis::test {

// A fresh documents folder under the temporary directory, used by ServiceDao() while it lives.
class TempDocuments {
public:
    TempDocuments();
    ~TempDocuments();
    TempDocuments(const TempDocuments&) = delete;
    TempDocuments& operator=(const TempDocuments&) = delete;

    const std::filesystem::path& folder() const { return folder_; }
    std::filesystem::path database() const;

private:
    std::filesystem::path folder_;
};

} // namespace norvalis::test
