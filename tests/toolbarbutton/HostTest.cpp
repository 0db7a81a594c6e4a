// The real library as a browser host meets it: registered by quickpick-regsvr, found through the registry
// alone, loaded with dlopen, driven through its four exports, showing its real Qt menu and handing the chosen
// address to a stand-in address handler (an xdg-open of ours first in PATH).
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "core/Favorite.h"
#include "core/ShortcutUrl.h"
#include "platform/DynamicLibrary.h"
#include "platform/Folders.h"
#include "platform/Process.h"
#include "platform/Registry.h"
#include "platform/Text.h"
#include "platform/com/CommandTarget.h"
#include "tests/helpers/TempHome.h"
#include "tests/helpers/WaitFor.h"
#include "tests/toolbarbutton/FakeBrowser.h"
#include "toolbarbutton/QuickpickExports.h"
#include "toolbarbutton/QuickpickIds.h"

namespace {

using platform::Hive;

// The built library, which tests open only through the path the registry gives back.
const std::string kLibrary = ORVANTA_BIN_DIR "/libQuickpick.so";

int RunRegsvr(const std::vector<std::u16string>& args)
{
    // Returns -1 unless StartProcess fills in the exit code; a failure to start is also recorded
    // by the EXPECT_TRUE.
    int code = -1;
    EXPECT_TRUE(platform::StartProcess(platform::FromNative(ORVANTA_BIN_DIR "/quickpick-regsvr"), args, true, code));
    return code;
}

// What a browser does: extension key -> class -> InprocServer32.
std::u16string LibraryFromRegistry()
{
    const auto clsid = platform::RegQueryValue(Hive::CurrentUser, std::u16string(quickpick::kExtensionKey),
                                               std::u16string(quickpick::kExtensionClassValue));
    // Registry strings are UTF-16 bytes ending in a null character. Fewer than 2 bytes cannot hold
    // one character, and data.size() / 2 - 1 drops the terminator, so 6 bytes give 2 characters.
    if (!clsid || clsid->data.size() < 2)
        return {};
    std::u16string text(reinterpret_cast<const char16_t*>(clsid->data.data()), clsid->data.size() / 2 - 1);
    // The class id text read above names the class key whose default value is the library path.
    const auto server = platform::RegQueryValue(Hive::ClassesRoot, u"CLSID\\" + text + u"\\InprocServer32", u"");
    if (!server || server->data.size() < 2)
        return {};
    return std::u16string(reinterpret_cast<const char16_t*>(server->data.data()), server->data.size() / 2 - 1);
}

class HostTest : public ::testing::Test {
protected:
    HostTest()
    {
        // Registering and then loading from LibraryFromRegistry means a test fails if registration
        // writes a wrong path. Functions that are missing stay null, and the tests that call them
        // check them first.
        EXPECT_EQ(RunRegsvr({platform::FromNative(kLibrary)}), 0);
        std::string error;
        library = platform::DynamicLibrary::Open(LibraryFromRegistry(), error);
        EXPECT_TRUE(library) << error;
        if (library) {
            getClassObject = library->FunctionOf<quickpick::DllGetClassObjectFn>(quickpick::kDllGetClassObject);
            canUnloadNow = library->FunctionOf<quickpick::DllCanUnloadNowFn>(quickpick::kDllCanUnloadNow);
        }
    }

    com::Ptr<com::IClassFactory> Factory()
    {
        com::Ptr<com::IClassFactory> factory;
        // When the class object is refused, this fails the test and returns a null factory.
        EXPECT_EQ(getClassObject(quickpick::CLSID_ORVAIEButton, com::IClassFactory::uuid,
                                 reinterpret_cast<void**>(factory.Put())),
                  com::S_OK);
        return factory;
    }

    testing_support::TempHome home;
    std::unique_ptr<platform::DynamicLibrary> library;
    quickpick::DllGetClassObjectFn getClassObject = nullptr;
    quickpick::DllCanUnloadNowFn canUnloadNow = nullptr;
};

TEST_F(HostTest, ExportsExactlyTheFourFunctions)
{
    // nm -D --defined-only lists the dynamic symbols the library defines, one per line, with the
    // name as the last field.
    std::FILE* pipe = ::popen(("nm -D --defined-only '" + kLibrary + "'").c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::vector<std::string> names;
    char line[512];
    while (std::fgets(line, sizeof line, pipe)) {
        std::string text(line);
        // fgets keeps the newline, so trailing newlines and blanks are cut first. A line with no
        // blank left gives rfind npos, and npos + 1 wraps to 0, so the whole line is taken.
        while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
            text.pop_back();
        names.push_back(text.substr(text.rfind(' ') + 1));
    }
    EXPECT_EQ(::pclose(pipe), 0);
    // Sorted so the comparison does not depend on the order nm prints.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"DllCanUnloadNow", "DllGetClassObject", "DllRegisterServer",
                                               "DllUnregisterServer"}));
}

TEST_F(HostTest, ClassObjectAndFactoryAnswers)
{
    ASSERT_TRUE(getClassObject);
    const com::CLSID other{0x12345678, 0, 0, {}};
    const struct {
        const char* name;
        com::CLSID clsid;
        com::IID iid;
        com::HRESULT result;
    } cases[] = {
        {"factory", quickpick::CLSID_ORVAIEButton, com::IClassFactory::uuid, com::S_OK},
        {"unknown", quickpick::CLSID_ORVAIEButton, com::IUnknown::uuid, com::S_OK},
        {"other class", other, com::IClassFactory::uuid, com::CLASS_E_CLASSNOTAVAILABLE},
        {"no such interface", quickpick::CLSID_ORVAIEButton, com::IObjectWithSite::uuid, com::E_NOINTERFACE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // out starts non-null, so each failing case shows that it is cleared to null.
        void* out = reinterpret_cast<void*>(1);
        EXPECT_EQ(getClassObject(c.clsid, c.iid, &out), c.result);
        EXPECT_EQ(out != nullptr, c.result == com::S_OK);
        if (out)
            static_cast<com::IUnknown*>(out)->Release();
    }

    auto factory = Factory();
    // A null out pointer is refused, and the object itself offers no IClassFactory.
    EXPECT_EQ(factory->CreateInstance(nullptr, com::IObjectWithSite::uuid, nullptr), com::E_POINTER);
    void* out = nullptr;
    EXPECT_EQ(factory->CreateInstance(nullptr, com::IClassFactory::uuid, &out), com::E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);

    // Aggregation: only the inner unknown may be asked for, and the interfaces delegate to the outer object.
    struct Outer : com::Object<com::IUnknown> {
        void* Find(const com::IID& iid) override { return iid == com::IUnknown::uuid ? this : nullptr; }
    };
    auto outer = com::Object<com::IUnknown>::Make<Outer>();
    // With an outer object, any interface but IUnknown is refused, as COM aggregation requires.
    EXPECT_EQ(factory->CreateInstance(outer.Get(), com::IObjectWithSite::uuid, &out), com::CLASS_E_NOAGGREGATION);
    com::Ptr<com::IUnknown> inner;
    ASSERT_EQ(factory->CreateInstance(outer.Get(), com::IUnknown::uuid, reinterpret_cast<void**>(inner.Put())),
              com::S_OK);
    auto site = com::Ptr<com::IObjectWithSite>::QueryFrom(inner.Get());
    ASSERT_TRUE(site);
    void* identity = nullptr;
    ASSERT_EQ(site->QueryInterface(com::IUnknown::uuid, &identity), com::S_OK);
    // The inner object's interfaces hand identity queries to the outer object, so IUnknown comes
    // back as outer.
    EXPECT_EQ(identity, outer.Get());
    // QueryInterface added a reference on outer, which is released here.
    static_cast<com::IUnknown*>(identity)->Release();

    // GetSite before any site; QueryStatus.
    void* held = reinterpret_cast<void*>(1);
    // held starts non-null to show that GetSite clears it while there is no site yet.
    EXPECT_EQ(site->GetSite(com::IUnknown::uuid, &held), com::E_FAIL);
    EXPECT_EQ(held, nullptr);
    EXPECT_EQ(site->GetSite(com::IUnknown::uuid, nullptr), com::E_POINTER);
    auto target = com::Ptr<com::IOleCommandTarget>::QueryFrom(inner.Get());
    com::OLECMD commands[2] = {{1, 0}, {2, 0}};
    // A zero count and a null array are refused. On success the entry with id 1 comes back
    // enabled, and the one with id 2 with no flags.
    EXPECT_EQ(target->QueryStatus(nullptr, 0, commands, nullptr), com::E_INVALIDARG);
    EXPECT_EQ(target->QueryStatus(nullptr, 2, nullptr, nullptr), com::E_POINTER);
    EXPECT_EQ(target->QueryStatus(nullptr, 2, commands, nullptr), com::S_OK);
    EXPECT_EQ(commands[0].cmdf, com::OLECMDF_ENABLED);
    EXPECT_EQ(commands[1].cmdf, 0u);

    // IDispatch of an interface without members.
    auto dispatch = com::Ptr<com::IDispatch>::QueryFrom(inner.Get());
    ASSERT_TRUE(dispatch);
    unsigned count = 0;
    EXPECT_EQ(dispatch->GetTypeInfoCount(&count), com::S_OK);
    // There is one type info, at index 0 only, describing an interface with no functions, so every
    // name and member id is unknown.
    EXPECT_EQ(count, 1u);
    com::Ptr<com::ITypeInfo> info;
    EXPECT_EQ(dispatch->GetTypeInfo(1, 0, info.Put()), com::DISP_E_BADINDEX);
    ASSERT_EQ(dispatch->GetTypeInfo(0, 0, info.Put()), com::S_OK);
    com::TypeAttr attr;
    ASSERT_EQ(info->GetTypeAttr(&attr), com::S_OK);
    EXPECT_EQ(attr.functionCount, 0);
    const char16_t* names[] = {u"Anything"};
    com::DISPID id = 0;
    EXPECT_EQ(dispatch->GetIDsOfNames(com::IID_NULL, names, 1, 0, &id), com::DISP_E_UNKNOWNNAME);
    // The failed lookup still writes DISPID_UNKNOWN into id.
    EXPECT_EQ(id, com::DISPID_UNKNOWN);
    EXPECT_EQ(dispatch->Invoke(1, com::IID_NULL, 0, 0, nullptr, nullptr, nullptr, nullptr), com::DISP_E_MEMBERNOTFOUND);
}

TEST_F(HostTest, CanUnloadOnlyWhenNothingIsHeld)
{
    ASSERT_TRUE(canUnloadNow);
    // A factory reference, a live object and a server lock each keep the answer at S_FALSE. It is
    // S_OK again only once all three are gone.
    EXPECT_EQ(canUnloadNow(), com::S_OK);
    auto factory = Factory();
    EXPECT_EQ(canUnloadNow(), com::S_FALSE); // a reference on the factory
    com::Ptr<com::IUnknown> button;
    ASSERT_EQ(factory->CreateInstance(nullptr, com::IUnknown::uuid, reinterpret_cast<void**>(button.Put())), com::S_OK);
    ASSERT_EQ(factory->LockServer(true), com::S_OK);
    factory.Reset();
    EXPECT_EQ(canUnloadNow(), com::S_FALSE); // a live object and a lock
    button.Reset();
    EXPECT_EQ(canUnloadNow(), com::S_FALSE); // the lock
    // A fresh factory takes the lock off; that temporary is released at the end of the statement,
    // before the last check.
    ASSERT_EQ(Factory()->LockServer(false), com::S_OK);
    EXPECT_EQ(canUnloadNow(), com::S_OK);
}

TEST_F(HostTest, ListsTheMirroredSitesAndOpensTheChosenOne)
{
    ASSERT_TRUE(getClassObject);
    // The sites as the site table mirrors them.
    const auto favorites = platform::FavoritesFolder();
    ASSERT_TRUE(favorites);
    // The shortcuts are written by CFavorite under the platform's favourites folder, which the
    // button then lists.
    SetShortcutRoot(*favorites);
    SSO_SHELL_WRAPPER::CFavorite favorite{std::u16string(ShortcutFolderName)};
    ASSERT_TRUE(favorite.AddShortcut(u"Bank", MakeShortcutUrl(u"https://bank.example/login", u"Bank")));
    ASSERT_TRUE(favorite.AddShortcut(u"Mail", MakeShortcutUrl(u"https://mail.example/", u"Mail")));

    // The stand-in address handler.
    const std::string bin = home.Root() + "/bin";
    const std::string opened = home.Root() + "/opened.txt";
    // The script writes a .part file and renames it, so once opened.txt exists it already holds
    // the whole line.
    testing_support::WriteFile(bin + "/xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$1\" > '" + opened + ".part' && mv '" +
                                                      opened + ".part' '" + opened + "'\n");
    std::filesystem::permissions(bin + "/xdg-open", std::filesystem::perms::owner_all);
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin";
    // Our bin goes first in PATH, so an xdg-open looked up through PATH finds this script.
    setenv("PATH", (bin + ":" + path).c_str(), 1);

    QWidget frame; // the browser's frame window, never shown
    quickpick_test::BrowserSetup setup;
    // The frame handle is the address of the QWidget.
    setup.frame = reinterpret_cast<platform::WindowHandle>(&frame);
    auto site = com::Object<com::IServiceProvider>::Make<quickpick_test::FakeSite>(setup);
    com::Ptr<com::IObjectWithSite> button;
    ASSERT_EQ(Factory()->CreateInstance(nullptr, com::IObjectWithSite::uuid, reinterpret_cast<void**>(button.Put())),
              com::S_OK);
    ASSERT_EQ(button->SetSite(site.Get()), com::S_OK);
    auto target = com::Ptr<com::IOleCommandTarget>::QueryFrom(button.Get());

    // Choose "Mail" in the real menu, by keyboard, as soon as it shows.
    QStringList shown;
    QTimer chooser;
    // Exec does not return until the menu closes, so this timer, firing every 10 ms, is what finds
    // the popup. It stops at the first popup, makes Mail the active item and sends Return.
    QObject::connect(&chooser, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        chooser.stop();
        for (QAction* action : menu->actions()) {
            shown << action->text();
            if (action->text() == QLatin1String("Mail"))
                menu->setActiveAction(action);
        }
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(menu, &press);
    });
    chooser.start(10);
    EXPECT_EQ(target->Exec(nullptr, 0, 0, nullptr, nullptr), com::S_OK);
    // Sorted because the menu's order is not checked here.
    shown.sort();
    EXPECT_EQ(shown, (QStringList{"Bank", "Mail"}));

    // The handler runs as a process of its own: await its file.
    const bool arrived = testing_support::WaitFor([&] { return std::filesystem::exists(opened); });
    // PATH is put back before the assertion, which would otherwise return early and leave it
    // changed.
    setenv("PATH", path.c_str(), 1);
    ASSERT_TRUE(arrived);
    // The address opened is the shortcut's address with "?" and the name's checksum added, as the
    // shortcut written by MakeShortcutUrl carries it.
    EXPECT_EQ(testing_support::ReadFile(opened),
              "https://mail.example/?" + std::to_string(NameChecksum(u"Mail")) + "\n");

    // Unsite and drop every reference before asking whether the library can unload; then
    // unregister and check that the registry no longer leads to the library.
    EXPECT_EQ(button->SetSite(nullptr), com::S_OK);
    target.Reset();
    button.Reset();
    site.Reset();
    EXPECT_EQ(canUnloadNow(), com::S_OK);
    EXPECT_EQ(RunRegsvr({u"-u", platform::FromNative(kLibrary)}), 0);
    EXPECT_TRUE(LibraryFromRegistry().empty());
}

// A browser host whose frame window opens addresses itself (as quickpick-host does for its extension): the
// chosen web address goes to the frame, and the desktop's handler is not asked.
class AddressTakingFrame : public QWidget {
    Q_OBJECT
public:
    // Every address offered to the frame, in order.
    QStringList taken;
    // What openAddress answers; false hands the address back to the desktop's handler.
    bool take = true;
    // Q_INVOKABLE makes it callable through Qt's meta-object system; Q_OBJECT needs the moc output
    // included at the end of this file.
    Q_INVOKABLE bool openAddress(const QString& address)
    {
        taken << address;
        return take;
    }
};

TEST_F(HostTest, AFrameThatOpensAddressesGetsTheChosenOne)
{
    ASSERT_TRUE(getClassObject);
    const auto favorites = platform::FavoritesFolder();
    ASSERT_TRUE(favorites);
    SetShortcutRoot(*favorites);
    SSO_SHELL_WRAPPER::CFavorite favorite{std::u16string(ShortcutFolderName)};
    ASSERT_TRUE(favorite.AddShortcut(u"Bank", MakeShortcutUrl(u"https://bank.example/login?a=1", u"Bank")));
    const std::string bin = home.Root() + "/bin";
    const std::string opened = home.Root() + "/opened.txt";
    // This script writes the file in place, so the check below waits for its content and not only
    // for the file to exist.
    testing_support::WriteFile(bin + "/xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$1\" > '" + opened + "'\n");
    std::filesystem::permissions(bin + "/xdg-open", std::filesystem::perms::owner_all);
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin";
    setenv("PATH", (bin + ":" + path).c_str(), 1);

    AddressTakingFrame frame;
    quickpick_test::BrowserSetup setup;
    // The static_cast makes the handle the address of the QWidget base.
    setup.frame = reinterpret_cast<platform::WindowHandle>(static_cast<QWidget*>(&frame));
    auto site = com::Object<com::IServiceProvider>::Make<quickpick_test::FakeSite>(setup);
    com::Ptr<com::IObjectWithSite> button;
    ASSERT_EQ(Factory()->CreateInstance(nullptr, com::IObjectWithSite::uuid, reinterpret_cast<void**>(button.Put())),
              com::S_OK);
    ASSERT_EQ(button->SetSite(site.Get()), com::S_OK);
    auto target = com::Ptr<com::IOleCommandTarget>::QueryFrom(button.Get());
    QTimer chooser;
    QObject::connect(&chooser, &QTimer::timeout, [&] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            chooser.stop();
            // Takes the first item, the only shortcut here.
            menu->setActiveAction(menu->actions().value(0));
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QApplication::sendEvent(menu, &press);
        }
    });
    chooser.start(10);
    EXPECT_EQ(target->Exec(nullptr, 0, 0, nullptr, nullptr), com::S_OK);
    const QString shortcut = QStringLiteral("https://bank.example/login?a=1?%1").arg(NameChecksum(u"Bank"));
    EXPECT_EQ(frame.taken, QStringList{shortcut});

    // A frame that declines leaves the address to the desktop's handler.
    frame.take = false;
    // The timer stopped itself on the first menu, so it is started again for the second.
    chooser.start(10);
    EXPECT_EQ(target->Exec(nullptr, 0, 0, nullptr, nullptr), com::S_OK);
    const bool arrived = testing_support::WaitFor([&] { return std::filesystem::exists(opened); });
    setenv("PATH", path.c_str(), 1);
    ASSERT_TRUE(arrived);
    // The frame was offered the address again before it declined.
    EXPECT_EQ(frame.taken.size(), 2);
    EXPECT_TRUE(
        testing_support::WaitFor([&] { return testing_support::ReadFile(opened) == shortcut.toStdString() + "\n"; }));
    EXPECT_EQ(button->SetSite(nullptr), com::S_OK);
}

TEST_F(HostTest, ARelativeLibraryPathIsRegisteredAsTheFullPath)
{
    // Relative to the working directory, so quickpick-regsvr must expand it.
    const auto relative = std::filesystem::relative(kLibrary, std::filesystem::current_path());
    ASSERT_TRUE(relative.is_relative());
    ASSERT_EQ(RunRegsvr({platform::FromNative(relative.string())}), 0);
    // It is registered as the canonical absolute path, with any symlinks resolved.
    EXPECT_EQ(LibraryFromRegistry(), platform::FromNative(std::filesystem::canonical(kLibrary).string()));
}

TEST_F(HostTest, RegsvrExitCodes)
{
    // No argument gives exit code 1, and a library file that does not exist gives 3.
    EXPECT_EQ(RunRegsvr({}), 1);
    EXPECT_EQ(RunRegsvr({platform::FromNative(home.Root() + "/missing.so")}), 3);
}

} // namespace

#include "HostTest.moc"
