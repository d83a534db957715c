#pragma once

#include "platform/mail/MailAccount.h"
#include "platform/mail/MailMessage.h"
#include "platform/ui/GuardedDelegate.h"
#include "platform/ui/MailComposeViewControllerDelegate.h"
#include "platform/ui/Screen.h"

#include <QStringList>

#include <filesystem>
#include <optional>
#include <string>

class QLineEdit;
class QPushButton;
class QTextBrowser;

namespace norvalis::ui {

class Label;

// The mail composer: To, Subject, the body (HTML shown rendered), the attachments' names, and
// Send, Save and Cancel. Send submits through the SMTP account of the settings on a thread of
// its own (the window keeps running) and reports back on the main thread; Save writes an .eml
// draft into the documents folder's Drafts, Cancel drops the mail. Each reports its result to
// the delegate; the composer never closes itself.
class MailComposeViewController : public Screen {
    Q_OBJECT
public:
    // Whether a mail account is set ("mailServer" in the settings); without one there is no
    // composer, and a log line says how to set one up.
    static bool canSendMail();

    // Takes the account of the standard settings.
    explicit MailComposeViewController(QWidget* parent = nullptr);
    ~MailComposeViewController() override;

    void setMailComposeDelegate(MailComposeViewControllerDelegate* delegate);
    void setToRecipients(const QStringList& recipients);
    void setSubject(const QString& subject);
    void setMessageBody(const QString& body, bool isHTML);
    void addAttachmentData(const std::string& bytes, const QString& mimeType, const QString& fileName);

    // The mail as it stands, with the fields as the user edited them.
    MailMessage message() const;

    void pressSend();
    void pressSave();
    void pressCancel();
    // Escape: the cancel button.
    bool escape() override;
    // Whether a submission is under way (the buttons are off until it reports).
    bool isSending() const { return sending_; }

    QLineEdit* toField() const { return to_; }
    QLineEdit* subjectField() const { return subject_; }
    QTextBrowser* bodyView() const { return body_; }
    Label* attachmentLabel() const { return attachments_; }
    QPushButton* sendButton() const { return send_; }
    QPushButton* saveButton() const { return save_; }
    QPushButton* cancelButton() const { return cancel_; }

protected:
    void loadView() override;

private:
    void finish(MailComposeResult result, const std::string& error = {});
    void setSending(bool sending);

    std::optional<MailAccount> account_;
    MailMessage message_;
    GuardedDelegate<MailComposeViewControllerDelegate> delegate_;
    QLineEdit* to_ = nullptr;
    QLineEdit* subject_ = nullptr;
    QTextBrowser* body_ = nullptr;
    Label* attachments_ = nullptr;
    QPushButton* send_ = nullptr;
    QPushButton* save_ = nullptr;
    QPushButton* cancel_ = nullptr;
    bool sending_ = false;
};

} // namespace norvalis::ui
