/*
 * Shows a mail for the user to address, send, save as a draft or cancel, and reports the outcome
 * to a delegate. The setters store into message_ and also update the fields if they exist;
 * loadView builds the fields and then runs the same setters to show what was stored earlier. From
 * then on the recipients and subject are read back from the fields by message(), which both
 * sending and saving use. Each way out ends in finish(), and sending_ ties together the disabled
 * buttons, the wait cursor and the guard against a second send.
 */
#include "platform/ui/MailComposeViewController.h"

#include "platform/DocumentsFolder.h"
#include "platform/Log.h"
#include "platform/UserDefaults.h"
#include "platform/mail/EmlDraft.h"
#include "platform/mail/SmtpSubmission.h"
#include "platform/ui/FocusFrame.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/Label.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTextBrowser>
#include <QThread>
#include <QVBoxLayout>

#include <memory>

namespace norvalis::ui {

namespace {

// The account as the settings hold it now: norvalis-cli settings may have changed it.
std::optional<MailAccount> currentAccount()
{
    UserDefaults& defaults = UserDefaults::standardUserDefaults();
    defaults.refresh();
    return MailAccount::fromDefaults(defaults);
}

QPushButton* barButton(const QString& title, QWidget* parent)
{
    auto* button = new QPushButton(title, parent);
    button->setFont(Fonts::system(15));
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    // A button takes no more than its own width, so the title between the buttons gets the rest of
    // the bar.
    button->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    // Greyed while off (a send under way), so the user sees that a tap does nothing.
    button->setStyleSheet(QStringLiteral("QPushButton { color: rgb(0, 122, 255); padding: 4px 6px; border: none; }"
                                         "QPushButton:disabled { color: rgb(170, 170, 170); }"));
    FocusFrame::install(*button);
    return button;
}

void separator(QVBoxLayout& column, QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setForegroundRole(QPalette::Mid);
    column.addWidget(line);
}

QLineEdit* fieldRow(const QString& title, QVBoxLayout& column, QWidget* parent)
{
    auto* row = new QHBoxLayout;
    auto* label = new Label(title, parent);
    label->setFont(Fonts::system(14));
    label->setTextColor(Qt::darkGray);
    auto* field = new QLineEdit(parent);
    field->setFont(Fonts::system(14));
    field->setFrame(false);
    FocusFrame::install(*field);
    row->addWidget(label);
    row->addWidget(field, 1);
    column.addLayout(row);
    separator(column, parent);
    return field;
}

QStringList addressList(const QString& text)
{
    QStringList addresses;
    // The text "a, ,b," gives "a" and "b": the split drops the empty part after the last comma,
    // and the trim test drops the blank one in the middle.
    for (const QString& part : text.split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (!part.trimmed().isEmpty())
            addresses << part.trimmed();
    return addresses;
}

} // namespace

bool MailComposeViewController::canSendMail()
{
    // A missing account is logged together with how to set one up, so asking is not silent.
    if (currentAccount())
        return true;
    Log::line(MailAccount::kHowToSetUp);
    return false;
}

MailComposeViewController::MailComposeViewController(QWidget* parent)
    : Screen(parent), account_(currentAccount())
{
    // Without an account the composer can still be built; pressSend looks for one again.
    if (account_)
        message_.from = account_->from;
}

void MailComposeViewController::loadView()
{
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, Qt::white);
    setPalette(colours);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 4, 8, 8);
    auto* bar = new QHBoxLayout;
    cancel_ = barButton(tr("Cancel"), this);
    auto* title = new Label(tr("New Message"), this);
    title->setFont(Fonts::boldSystem(16));
    title->setAlignment(Qt::AlignCenter);
    title->setShrinkToFit(true);
    // An explicit minimum lets the layout squeeze the title below its text width on a narrow
    // window; shrink-to-fit then makes the font smaller.
    title->setMinimumWidth(40);
    save_ = barButton(tr("Save"), this);
    send_ = barButton(tr("Send"), this);
    bar->addWidget(cancel_);
    bar->addWidget(title, 1);
    bar->addWidget(save_);
    bar->addWidget(send_);
    column->addLayout(bar);
    separator(*column, this);

    to_ = fieldRow(tr("To:"), *column, this);
    subject_ = fieldRow(tr("Subject:"), *column, this);
    attachments_ = new Label(this);
    attachments_->setFont(Fonts::system(13));
    attachments_->setTextColor(Qt::darkBlue);
    column->addWidget(attachments_);
    body_ = new QTextBrowser(this);
    body_->setFrameShape(QFrame::NoFrame);
    // A click on a link in the body must not make the browser replace the mail text with the
    // link's target.
    body_->setOpenLinks(false);
    FocusFrame::install(*body_->viewport(), body_);
    column->addWidget(body_, 1);

    connect(cancel_, &QPushButton::clicked, this, &MailComposeViewController::pressCancel);
    connect(save_, &QPushButton::clicked, this, &MailComposeViewController::pressSave);
    connect(send_, &QPushButton::clicked, this, &MailComposeViewController::pressSend);

    // Show what was set before the view existed.
    setToRecipients([this] {
        // The list is a copy completed before the call, because setToRecipients clears message_.to
        // before it fills it again.
        QStringList list;
        for (const std::string& to : message_.to)
            list << QString::fromStdString(to);
        return list;
    }());
    setSubject(QString::fromStdString(message_.subject));
    setMessageBody(QString::fromStdString(message_.body), message_.bodyIsHtml);
    addAttachmentData({}, {}, {}); // refreshes the names only
}

void MailComposeViewController::setMailComposeDelegate(MailComposeViewControllerDelegate* delegate)
{
    delegate_ = GuardedDelegate<MailComposeViewControllerDelegate>(delegate);
}

void MailComposeViewController::setToRecipients(const QStringList& recipients)
{
    message_.to.clear();
    for (const QString& to : recipients)
        message_.to.push_back(to.toStdString());
    // Before loadView there is no field; the stored value is shown when the view is built.
    if (to_)
        to_->setText(recipients.join(QStringLiteral(", ")));
}

void MailComposeViewController::setSubject(const QString& subject)
{
    message_.subject = subject.toStdString();
    if (subject_)
        subject_->setText(subject);
}

void MailComposeViewController::setMessageBody(const QString& body, bool isHTML)
{
    message_.body = body.toStdString();
    message_.bodyIsHtml = isHTML;
    // The body and its format are kept together above, so loadView can later choose between HTML
    // and plain text in the same way.
    if (!body_)
        return;
    if (isHTML)
        body_->setHtml(body);
    else
        body_->setPlainText(body);
}

void MailComposeViewController::addAttachmentData(const std::string& bytes, const QString& mimeType,
                                                  const QString& fileName)
{
    // An empty file name adds nothing, whatever the bytes. loadView relies on this to refresh the
    // list of names alone.
    if (!fileName.isEmpty())
        message_.attachments.push_back({fileName.toStdString(), mimeType.toStdString(), bytes});
    if (!attachments_)
        return;
    QStringList names;
    for (const MailAttachment& attachment : message_.attachments)
        names << QString::fromStdString(attachment.fileName);
    attachments_->setText(names.join(QStringLiteral(", ")));
    attachments_->setToolTip(tr("Attached"));
    // With no attachments the label is hidden and takes no room in the column.
    attachments_->setHidden(names.isEmpty());
}

MailMessage MailComposeViewController::message() const
{
    // What the user types is not written back to message_, so the stored mail is copied and the
    // recipients and subject are replaced from the fields. The body comes from message_ as it is,
    // since the text browser is read-only. Before the view exists the stored values are returned
    // unchanged.
    MailMessage message = message_;
    if (to_) {
        message.to.clear();
        for (const QString& to : addressList(to_->text()))
            message.to.push_back(to.toStdString());
    }
    if (subject_)
        message.subject = subject_->text().toStdString();
    return message;
}

// The submission runs on a thread of its own, on copies of the account and the mail, so the
// window keeps running while the server is slow (up to SmtpSubmission's time-outs). Its result
// comes back queued to this composer; when the composer is gone by then the connection is gone
// with it and the thread only deletes itself. The buttons are off meanwhile so a second tap
// cannot send the mail twice.
void MailComposeViewController::pressSend()
{
    if (sending_)
        return;
    // Read again for each send, so an account set up or changed while the composer was open is
    // used. The sender must be updated before message() copies the mail for the worker.
    account_ = currentAccount();
    if (account_)
        message_.from = account_->from;
    if (!account_) {
        Log::line(MailAccount::kHowToSetUp);
        finish(MailComposeResult::Failed, "no mail account is set");
        return;
    }
    SmtpSubmission::initialise();
    // Shared by the worker, which fills it, and the finished handler, which reads it once the
    // thread's work is over. Because each holds a reference, the worker can still write its result
    // after the composer is gone.
    auto result = std::make_shared<SmtpResult>();
    // The captures are evaluated here on the calling thread, so the worker does not touch the
    // composer or its fields.
    QThread* worker = QThread::create([result, account = *account_, mail = message()] {
        *result = SmtpSubmission::submit(account, mail);
    });
    connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    connect(worker, &QThread::finished, this, [this, result] {
        // account_ is still the account the mail was sent with, because pressSend returns early
        // while sending_ is set.
        SmtpSubmission::logResult(*account_, *result);
        // Comes before finish(), as the delegate may dispose of the composer in its callback. The
        // cursor is then already restored, and the destructor does not restore it a second time.
        setSending(false);
        finish(result->sent ? MailComposeResult::Sent : MailComposeResult::Failed, result->reason);
    });
    setSending(true);
    worker->start();
}

void MailComposeViewController::setSending(bool sending)
{
    // Override cursors form a stack, so each set needs exactly one restore. Returning when nothing
    // changes keeps the two paired.
    if (sending == sending_)
        return;
    sending_ = sending;
    // The buttons exist only once the view is loaded, hence the null test.
    for (QPushButton* button : {send_, save_, cancel_})
        if (button)
            button->setEnabled(!sending);
    if (sending)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

MailComposeViewController::~MailComposeViewController()
{
    // When the composer goes during a send, the finished handler no longer runs, and the wait
    // cursor would stay over the whole application.
    if (sending_)
        QApplication::restoreOverrideCursor();
}

void MailComposeViewController::pressSave()
{
    // The draft is made from message(), so it holds the recipients and subject as edited. No path
    // back means the save failed; the composer then finishes with Failed and a reason.
    const std::optional<std::filesystem::path> draft = EmlDraft::save(message(), DocumentsFolder::path());
    if (draft)
        Log::line("mail: draft saved as " + draft->string());
    finish(draft ? MailComposeResult::Saved : MailComposeResult::Failed, draft ? std::string() : "the draft could not be saved");
}

bool MailComposeViewController::escape()
{
    // During a send Cancel is disabled, and escape then does nothing either, but it still returns
    // true.
    if (cancel_->isEnabled())
        pressCancel();
    return true;
}

void MailComposeViewController::pressCancel()
{
    finish(MailComposeResult::Cancelled);
}

void MailComposeViewController::finish(MailComposeResult result, const std::string& error)
{
    // The delegate is null when none was set or when it was a QObject that has been destroyed; the
    // outcome is then dropped. Closing the composer is left to the delegate. The callers do no
    // more work on the composer after this call, which matters if the delegate deletes it; keep it
    // their last step.
    if (MailComposeViewControllerDelegate* delegate = delegate_.get())
        delegate->mailComposeController(*this, result, error);
}

} // namespace norvalis::ui
