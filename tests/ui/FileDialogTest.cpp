/*
 * Checks the file dialog wrapper in three ways: how its pipe-separated filter string becomes Qt
 * name filters, how a test chooser stub answers in place of a real dialog, and how the real
 * QFileDialog behaves when no stub is installed. With the stub, each DoModal takes the next queued
 * answer in order and records a FileRequest. The request is recorded even after the answers run
 * out, so the request list grows by one per call. Without the stub, a zero-delay timer reaches
 * into the modal dialog the wrapper opens, inspects it and accepts it. The test then checks the
 * path DoModal reports.
 */
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "platform/Folders.h"
#include "platform/Text.h"
#include "tests/helpers/FileChooserStub.h"
#include "tests/helpers/TempHome.h"
#include "ui/CFileDialog.h"
#include "ui/DialogTemplate.h"

namespace {

using namespace ui;

// Passed through to the request unchanged; the stub test compares them bit for bit.
constexpr std::uint32_t kBackupFlags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_LONGNAMES;
// Label and pattern pairs separated by single pipes and ended by a double pipe; here there is one
// pair whose label already carries its pattern.
constexpr const char16_t* kBackupFilter = u"Orvanta backup data(*.orva)|*.orva||";

TEST(FileDialogTest, FiltersBecomeQtNameFilters)
{
    // A label keeps its own form only when it already ends with exactly its patterns in
    // parentheses, as in this case and the third one. A partial list, such as Text(*.txt) for two
    // patterns, gets the full list appended. So does a label that is nothing but the parentheses.
    EXPECT_EQ(QtNameFilters(kBackupFilter), u"Orvanta backup data(*.orva)") << "the label says it already";
    // Semicolons between patterns become spaces, and the pairs are joined with double semicolons.
    EXPECT_EQ(QtNameFilters(u"Text|*.txt;*.text|All|*.*||"), u"Text (*.txt *.text);;All (*.*)");
    EXPECT_EQ(QtNameFilters(u"Text (*.txt *.text)|*.txt;*.text||"), u"Text (*.txt *.text)");
    EXPECT_EQ(QtNameFilters(u"Text(*.txt)|*.txt;*.text||"), u"Text(*.txt) (*.txt *.text)");
    EXPECT_EQ(QtNameFilters(u"(*.orva)|*.orva||"), u"(*.orva) (*.orva)") << "no label of its own";
    // An empty filter gives no name filters at all.
    EXPECT_EQ(QtNameFilters(u""), u"");
}

TEST(FileDialogTest, ATestGivesTheNextAnswers)
{
    // While this object lives, it replaces the real dialog. Answers are queued in order: one path,
    // then one cancel.
    testing_support::FileChooserStub chooser;
    chooser.Answer(u"/tmp/backup.orva");
    chooser.Cancel();

    CFileDialog save(false, u"ORVA", u"*.orva", kBackupFlags, kBackupFilter);
    save.SetTitle(u"Please Choose File Path");
    // The first call takes the queued path, so DoModal reports IDOK and that path.
    EXPECT_EQ(save.DoModal(), IDOK);
    EXPECT_EQ(save.GetPathName(), u"/tmp/backup.orva");

    CFileDialog open(true, u"ORVA", u"*.orva", kBackupFlags, kBackupFilter);
    EXPECT_EQ(open.DoModal(), IDCANCEL);
    // A cancelled dialog leaves the path name empty.
    EXPECT_EQ(open.GetPathName(), u"");
    EXPECT_EQ(open.DoModal(), IDCANCEL) << "no answer left: cancelled";

    // Three DoModal calls give three recorded requests, including the one made after the queue ran
    // dry.
    ASSERT_EQ(chooser.requests.size(), 3u);
    const FileRequest& request = chooser.requests[0];
    EXPECT_FALSE(request.open);
    EXPECT_EQ(request.title, u"Please Choose File Path");
    EXPECT_EQ(request.filter, kBackupFilter);
    EXPECT_EQ(request.fileName, u"*.orva");
    // With no folder given, the request starts in the documents folder, or in an empty folder when
    // the platform has none.
    EXPECT_EQ(request.folder, platform::DocumentsFolder().value_or(u""));
    EXPECT_EQ(request.defaultExtension, u"ORVA");
    EXPECT_EQ(request.flags, kBackupFlags);
    // The second request came from the open dialog, so it is marked open while the save request
    // was not.
    EXPECT_TRUE(chooser.requests[1].open);
}

// Without a test's chooser the Qt file dialog asks: typed name, default extension added, title and filter shown.
TEST(FileDialogTest, TheQtDialogAddsTheDefaultExtensionToATypedName)
{
    testing_support::TempHome home;
    const QString folder = QString::fromStdString(home.Root());
    const QString documents = QString::fromStdU16String(*platform::DocumentsFolder());
    // The documents folder must exist so the dialog can start there for the directory check below.
    ASSERT_TRUE(QDir().mkpath(documents));
    bool seen = false;
    // The zero-delay timer fires once DoModal has entered the dialog's loop, so the active modal
    // widget is the file dialog itself.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        seen = true;
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Please Choose File Path"));
        // The label already carried its pattern, so it appears unchanged as the only name filter.
        EXPECT_EQ(dialog->nameFilters(), QStringList(QStringLiteral("Orvanta backup data(*.orva)")));
        EXPECT_EQ(dialog->selectedNameFilter(), QStringLiteral("Orvanta backup data(*.orva)"));
        EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
        EXPECT_EQ(QDir(dialog->directory()).canonicalPath(), QDir(documents).canonicalPath())
            << "the documents folder, not the working folder";
        dialog->setDirectory(folder);
        // A bare name with no extension, so the accepted path shows whether the default extension
        // was added.
        dialog->selectFile(QStringLiteral("backup"));
        static_cast<QDialog*>(dialog)->accept(); // as the Save button does
    });
    CFileDialog save(false, u"ORVA", u"*.orva", kBackupFlags, kBackupFilter);
    save.SetTitle(u"Please Choose File Path");
    EXPECT_EQ(save.DoModal(), IDOK);
    // Fails if the timer never found a file dialog to answer.
    EXPECT_TRUE(seen);
    // The default extension is appended as given, in upper case: backup becomes backup.ORVA in the
    // chosen folder.
    EXPECT_EQ(save.GetPathName(), platform::FromNative(home.Root() + "/backup.ORVA"));
}

} // namespace
