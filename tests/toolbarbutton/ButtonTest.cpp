// The button object with a played browser and a played toolbar: the site links read from the shortcut folder,
// the version test, the menu's owner and position, and what a choice opens.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "platform/Text.h"
#include "tests/helpers/TempHome.h"
#include "tests/toolbarbutton/FakeBrowser.h"
#include "tests/toolbarbutton/FakeWindowLayer.h"
#include "toolbarbutton/CORVAIEButton.h"
#include "toolbarbutton/ShortcutFile.h"

namespace {

using quickpick::CORVAIEButton;
using quickpick_test::BrowserSetup;
using quickpick_test::FakeSite;
using testing_support::WriteFile;

// Each test puts a FakeWindowLayer in place of the platform's window layer and keeps the previous
// layer to put back. windows is a raw pointer into the layer the platform now owns. It stays valid
// until the destructor swaps the saved layer back.
class ButtonTest : public ::testing::Test {
protected:
    ButtonTest()
    {
        auto layer = std::make_unique<quickpick_test::FakeWindowLayer>();
        windows = layer.get();
        saved_ = platform::SetWindowLayer(std::move(layer));
    }
    ~ButtonTest() override { platform::SetWindowLayer(std::move(saved_)); }

    // The shortcut folder the button reads, under the temporary home's data folder.
    std::string Folder() const { return home.DataHome() + "/orvanta/Favorites/Orvanta"; }
    void Shortcut(const std::string& name, const std::string& address)
    {
        // Writes an Internet shortcut file with CRLF line ends, with the address on its URL= line.
        WriteFile(Folder() + "/" + name, "[InternetShortcut]\r\nURL=" + address + "\r\nIconIndex=0\r\n");
    }

    com::Ptr<com::IObjectWithSite> NewButton()
    {
        // Created with no outer object, through the class's own CreateInstance rather than a class
        // factory.
        com::Ptr<com::IObjectWithSite> button;
        EXPECT_EQ(
            CORVAIEButton::CreateInstance(nullptr, com::IObjectWithSite::uuid, reinterpret_cast<void**>(button.Put())),
            com::S_OK);
        return button;
    }
    static CORVAIEButton& Object(const com::Ptr<com::IObjectWithSite>& button)
    {
        // Relies on the IObjectWithSite pointer being the address of the CORVAIEButton itself.
        return *static_cast<CORVAIEButton*>(button.Get());
    }
    static void Click(const com::Ptr<com::IObjectWithSite>& button)
    {
        // A click is Exec with no command group, id 0 and no arguments. The played layer answers
        // the menu at once, so any choice has been acted on by the time Exec returns.
        auto target = com::Ptr<com::IOleCommandTarget>::QueryFrom(button.Get());
        ASSERT_TRUE(target);
        EXPECT_EQ(target->Exec(nullptr, 0, 0, nullptr, nullptr), com::S_OK);
    }
    com::Ptr<com::IObjectWithSite> SitedButton(BrowserSetup setup = {})
    {
        auto button = NewButton();
        // The folder is read when the button is sited, as EachObjectKeepsTheListOfItsSite shows.
        auto site = com::Object<com::IServiceProvider>::Make<FakeSite>(std::move(setup));
        EXPECT_EQ(button->SetSite(site.Get()), com::S_OK);
        return button;
    }

    testing_support::TempHome home;
    quickpick_test::FakeWindowLayer* windows;

private:
    std::unique_ptr<platform::WindowLayer> saved_;
};

TEST_F(ButtonTest, ListsEveryEntryOfTheFolderInNameOrder)
{
    // Each entry probes one listing rule: a long name and a long address, non-ASCII letters, a
    // lowercase twin, a dot name, a file with no URL line, a plain text file and a subfolder.
    const std::string longAddress = "https://example.org/" + std::string(1980, 'a');
    const std::string longName(200, 'n');
    Shortcut("Mail.url", "https://mail.example.com/?39538");
    Shortcut("Bank Ümlaut €.url", "https://bank.example/login");
    Shortcut("Report.lnk", "http://report.example/");
    Shortcut(longName + ".url", longAddress);
    Shortcut(".hidden.url", "https://hidden.example/");
    Shortcut("bank.url", "https://lower.example/");
    WriteFile(Folder() + "/One line.url", "[InternetShortcut]\r\n");
    WriteFile(Folder() + "/Plain.txt", "first\nhttp://plain.example/\n");
    WriteFile(Folder() + "/Sub/inside.url", "[InternetShortcut]\r\nURL=https://inside/\r\n");

    auto button = SitedButton();
    const auto& links = Object(button).SiteLinks();
    std::vector<std::pair<std::u16string, std::u16string>> got;
    for (const auto& link : links)
        got.emplace_back(link.name, link.address);
    // By name whatever the case, dot names left out.
    const std::vector<std::pair<std::u16string, std::u16string>> expected = {
        {u"Bank Ümlaut €.url", u"https://bank.example/login"},
        {u"bank.url", u"https://lower.example/"},
        {u"Mail.url", u"https://mail.example.com/?39538"},
        {platform::FromAnsi(longName) + u".url", platform::FromAnsi(longAddress)},
        {u"One line.url", u""},
        {u"Plain.txt", u"http://plain.example/"},
        {u"Report.lnk", u"http://report.example/"},
        {u"Sub", u""},
    };
    // Sorting ignores case, so "Bank Ümlaut €.url" and "bank.url" sit together ahead of
    // "Mail.url". The subfolder is listed with an empty address, and so is a .url file with no URL
    // line. Plain.txt is expected to give its second line as the address.
    EXPECT_EQ(got, expected);

    // The menu shows the names less ".url" and ".lnk", in the same order.
    Click(button);
    ASSERT_EQ(windows->menus.size(), 1u);
    ASSERT_EQ(windows->menus[0].items.size(), links.size());
    for (std::size_t i = 0; i < links.size(); ++i)
        EXPECT_EQ(windows->menus[0].items[i], quickpick::MenuItemText(links[i].name));
    // Checks with a literal that ".lnk" is dropped, not only by comparing against MenuItemText.
    EXPECT_NE(std::find(windows->menus[0].items.begin(), windows->menus[0].items.end(), u"Report"),
              windows->menus[0].items.end());
}

TEST_F(ButtonTest, NoFolderGivesAnEmptyMenu)
{
    // With no folder the menu is still shown, only empty, and nothing is opened.
    auto button = SitedButton();
    EXPECT_TRUE(Object(button).SiteLinks().empty());
    Click(button);
    ASSERT_EQ(windows->menus.size(), 1u);
    EXPECT_TRUE(windows->menus[0].items.empty());
    EXPECT_TRUE(windows->opened.empty());
}

TEST_F(ButtonTest, VersionSevenOwnsTheMenuByTheTabsPageWindow)
{
    // frame 0x1000 -> hidden tab, visible tab 0x2000 -> view 0x3000 -> server 0x4000
    windows->AddWindow(0x1000, 0x1500, u"TabWindowClass", false);
    // The hidden tab is added ahead of the visible one, so the owner must be found through the
    // visible TabWindowClass child.
    windows->AddWindow(0x1000, 0x2000, u"TabWindowClass");
    windows->AddWindow(0x2000, 0x3000, u"Shell DocObject View");
    windows->AddWindow(0x3000, 0x4000, u"Internet Explorer_Server");
    // Only the text with "MSIE 7.0" counts as version 7; MSIE 6.0, MSIE 8.0 and a text without
    // MSIE do not.
    const struct {
        const char16_t* version;
        bool version7;
    } cases[] = {
        {u"4.0 (compatible; MSIE 7.0; Windows NT 6.0)", true},
        {u"4.0 (compatible; MSIE 6.0; Windows NT 5.1)", false},
        {u"4.0 (compatible; MSIE 8.0; Windows NT 6.1)", false},
        {u"5.0 (X11; Linux x86_64) Chrome/120", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(platform::ToAnsi(c.version));
        BrowserSetup setup;
        setup.version = c.version;
        auto button = SitedButton(setup);
        EXPECT_EQ(Object(button).IsVersion7(), c.version7);
        // The window tree is shared by all cases; only the record of menus is cleared.
        windows->menus.clear();
        Click(button);
        ASSERT_EQ(windows->menus.size(), 1u);
        // For version 7 the owner is the Internet Explorer_Server window reached through the
        // visible tab; otherwise it is the frame handle from BrowserSetup.
        EXPECT_EQ(windows->menus[0].owner, c.version7 ? platform::WindowHandle{0x4000} : setup.frame);
    }
}

TEST_F(ButtonTest, MenuOpensBelowTheButtonOrAtTheCursor)
{
    const struct {
        const char* name;
        platform::WindowHandle toolbar;
        int index;
        bool answersRect;
        platform::Point origin;
        platform::Rect rect;
        platform::Point point;
        bool rightAligned;
        bool pressed;
    } cases[] = {
        {"first button of its toolbar", 0x7000, 0, true, {100, 50}, {0, 0, 24, 22}, {100, 72}, false, true},
        {"button near the right edge", 0x7000, 3, true, {1200, 50}, {10, 0, 34, 22}, {1234, 72}, true, true},
        {"exactly 150 pixels left", 0x7000, 1, true, {1100, 0}, {30, 0, 54, 22}, {1130, 22}, false, true},
        {"no window under the cursor", 0, 0, true, {}, {}, {400, 30}, false, false},
        {"no button under the cursor", 0x7000, -1, true, {}, {}, {400, 30}, false, false},
        {"no rectangle for the button", 0x7000, 2, false, {}, {}, {400, 30}, false, true},
    };
    // With a rectangle, the point is the button's bottom-left on screen: origin (100, 50) plus
    // corner (0, 22) gives (100, 72). When the button's left lies less than 150 pixels from the
    // work area's right edge (1280), the menu is right-aligned at the button's right. For example
    // 1280 - 1210 = 70 gives (1234, 72). At exactly 150 (1280 - 1130) it stays left-aligned.
    // Without a toolbar, a button or a rectangle, the cursor (400, 30) is used.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        windows->toolbar = c.toolbar;
        windows->buttonIndex = c.index;
        windows->buttonCommand = 40 + c.index;
        windows->answersRect = c.answersRect;
        windows->toolbarOrigin = c.origin;
        windows->buttonRect = c.rect;
        windows->menus.clear();
        windows->presses.clear();
        Click(SitedButton());
        ASSERT_EQ(windows->menus.size(), 1u);
        EXPECT_EQ(windows->menus[0].point, c.point);
        EXPECT_EQ(windows->menus[0].rightAligned, c.rightAligned);
        using Presses = std::vector<std::pair<int, bool>>;
        // A found button is pressed and then released with its command, 40 + index, even when it
        // gives no rectangle. Nothing is pressed when no button lies under the cursor.
        const Presses expected = c.pressed ? Presses{{40 + c.index, true}, {40 + c.index, false}} : Presses{};
        EXPECT_EQ(windows->presses, expected);
    }
}

TEST_F(ButtonTest, AChoiceOpensExactlyItsWebAddress)
{
    // Only http, https and ftp addresses, in any letter case, reach OpenAddress, and they arrive
    // unchanged. File addresses, paths, option-like text, script addresses and the empty address
    // are dropped.
    const struct {
        const char* address;
        bool opened;
    } cases[] = {
        {"https://bank.example/login?12345", true},
        {"HTTP://upper.example/", true},
        {"ftp://files.example/", true},
        {"file:///etc/passwd", false},
        {"/usr/bin/xterm", false},
        {"-e /bin/sh", false},
        {"javascript:alert(1)", false},
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        // The folder is emptied each round, so the one shortcut is item 1, which choice picks.
        std::filesystem::remove_all(Folder());
        Shortcut("Only.url", c.address);
        windows->opened.clear();
        windows->choice = 1;
        Click(SitedButton());
        using Opened = std::vector<std::u16string>;
        EXPECT_EQ(windows->opened, c.opened ? Opened{platform::FromAnsi(c.address)} : Opened{});
    }
}

TEST_F(ButtonTest, DismissingOpensNothing)
{
    Shortcut("Mail.url", "https://mail.example/");
    // 0 is the menu's answer when it is dismissed.
    windows->choice = 0;
    Click(SitedButton());
    EXPECT_EQ(windows->menus.size(), 1u);
    EXPECT_TRUE(windows->opened.empty());
}

TEST_F(ButtonTest, WithoutSiteBrowserOrHtmlDocumentAClickDoesNothing)
{
    Shortcut("Mail.url", "https://mail.example/");
    windows->choice = 1;
    // Each click lacks one thing a click needs: a site, a site still held after SetSite(nullptr),
    // a document, an HTML document, or a non-zero frame handle. None of them may show a menu.
    Click(NewButton()); // never given a site
    auto button = SitedButton();
    EXPECT_EQ(button->SetSite(nullptr), com::S_OK);
    Click(button);
    BrowserSetup noDocument;
    noDocument.hasDocument = false;
    Click(SitedButton(noDocument));
    BrowserSetup notHtml;
    notHtml.htmlDocument = false;
    Click(SitedButton(notHtml));
    BrowserSetup noFrame;
    noFrame.frame = 0;
    Click(SitedButton(noFrame));
    EXPECT_TRUE(windows->menus.empty());
    EXPECT_TRUE(windows->opened.empty());
}

TEST_F(ButtonTest, EachObjectKeepsTheListOfItsSite)
{
    Shortcut("First.url", "https://first.example/");
    auto early = SitedButton();
    Shortcut("Second.url", "https://second.example/");
    auto late = SitedButton();
    EXPECT_EQ(Object(early).SiteLinks().size(), 1u);
    // Each object reads the folder when it is sited, so the second shortcut reaches only the later
    // object.
    EXPECT_EQ(Object(late).SiteLinks().size(), 2u);
}

} // namespace
