/*
 * Checks how the mail dialog presents a prepared message and what it gives back once sent,
 * cancelled or closed. The tests build their dialogs from one fixture message, whose files lie in
 * a temporary folder shared by the whole test object, and they read the dialog's widgets directly.
 * Modal runs queue their answer first and then enter the dialog's event loop, which delivers it.
 * Sizes are compared as formatted text, so the locale is fixed before the first test.
 */
#include "ui/windows/ComposeMailDialog.h"
#include "tests/support/TempDir.h"

#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

using quarvel::mail::MailMessage;
using quarvel::test::TempDir;
using quarvel::ui::ComposeMailDialog;

class ComposeMailDialogTest : public QObject
{
    Q_OBJECT

    TempDir m_files;

    // The third attachment points at "gone", a path that is not written here, so that one entry
    // has no readable file. Its label differs from its path, which shows that the list prints the
    // given name: "Mendrel.exe", not "gone".
    MailMessage kitMessage()
    {
        quarvel::test::writePatternFile(m_files.file("Mendrel"), 4567890);
        quarvel::test::writePatternFile(m_files.file("slice.dat"), 512);
        return {"bob@example.org",
                "Ωmega.avi - Additional files",
                "     These are additional files",
                {{m_files.file("Mendrel"), "Mendrel"},
                 {m_files.file("slice.dat"), "slice.dat"},
                 {m_files.file("gone"), "Mendrel.exe"}}};
    }

    // Runs the dialog modally, as the slice run does, and lets act answer it.
    static bool exec(ComposeMailDialog& dialog, const std::function<void()>& act)
    {
        // The call has to be queued before exec, which blocks until the dialog is answered. With
        // the dialog as context object, a pending call is dropped if the dialog is destroyed
        // first.
        QTimer::singleShot(0, &dialog, act);
        return dialog.exec() == QDialog::Accepted;
    }

private Q_SLOTS:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void showsTheMessageAndTheAttachmentsWithTheirSizes()
    {
        ComposeMailDialog dialog(kitMessage(), nullptr);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Ωmega.avi - Additional files"));
        QCOMPARE(dialog.txtTo->text(), QStringLiteral("bob@example.org"));
        QVERIFY(dialog.txtTo->isReadOnly());
        QCOMPARE(dialog.txtSubject->text(), QStringLiteral("Ωmega.avi - Additional files"));
        QVERIFY(dialog.txtSubject->isReadOnly());
        QVERIFY(!dialog.txtMessage->isReadOnly());
        QCOMPARE(dialog.lstAttachments->count(), 3);
        QCOMPARE(dialog.lstAttachments->item(0)->text(),
                 QStringLiteral("Mendrel (4,567,890 bytes)"));
        QCOMPARE(dialog.lstAttachments->item(1)->text(), QStringLiteral("slice.dat (512 bytes)"));
        QCOMPARE(dialog.lstAttachments->item(2)->text(),
                 QStringLiteral("Mendrel.exe (cannot be read)"));
        QVERIFY(dialog.btnSend->isDefault());
    }

    void sendTakesTheEditedTextAndCancelLeavesItUnsent()
    {
        ComposeMailDialog sent(kitMessage(), nullptr);
        QVERIFY(exec(sent, [&] {
            sent.txtMessage->setPlainText(QStringLiteral("Hi Bob,\nhere it is. Ω"));
            QTest::mouseClick(sent.btnSend, Qt::LeftButton);
        }));
        const MailMessage edited = sent.message();
        QCOMPARE(edited.text, std::string("Hi Bob,\nhere it is. Ω"));
        QCOMPARE(edited.subject, std::string("Ωmega.avi - Additional files"));
        QCOMPARE(edited.attachments.size(), std::size_t{3});

        ComposeMailDialog cancelled(kitMessage(), nullptr);
        QVERIFY(!exec(cancelled, [&] { QTest::mouseClick(cancelled.btnCancel, Qt::LeftButton); }));
        ComposeMailDialog closed(kitMessage(), nullptr);
        // Closing a QDialog rejects it, so the window's close button must count as unsent, just
        // like Cancel.
        QVERIFY(!exec(closed, [&] { closed.close(); }));
    }
};

QTEST_MAIN(ComposeMailDialogTest)
#include "ComposeMailDialogTest.moc"
