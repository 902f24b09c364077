// simcam.exe as other tools drive it, and the DLL's own registration entry points.
#include "support/ChildProcess.h"
#include "support/WineTestSupport.h"
#include "tray/SimulatedCameraFixture.h"

#include "tools/simcam/SimCamClasses.h"
#include "tools/simcam/SimCamRegistration.h"
#include "tools/simcam/SimCamStore.h"
#include "tray/device/CameraPropertyAccess.h"

#include "framework/ComRef.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// The program path is quoted so that one with spaces in it stays a single argument; `arguments`
// follows as it stands and is split by the program. `code` is overwritten by each run, so a test
// that reuses one variable has to check it before the next command.
std::string RunSimCamExe(const std::string& arguments, int& code) {
    std::string output;
    code = RunProgram("\"" + SimCamExePath() + "\" " + arguments, output);
    return output;
}

// Nothing here sets these values, so they are the state the fixture starts each test in; changing
// that state means changing the text expected here. The searches are for substrings, which leaves
// the order of the printed lines free.
TEST_F(SimulatedCameraTest, StatusPrintsTheRegisterAndTheSettings) {
    int code = -1;
    const std::string output = RunSimCamExe("status", code);
    EXPECT_EQ(code, 0) << output;
    EXPECT_NE(output.find("CameraStatus 0x1"), std::string::npos) << output;
    EXPECT_NE(output.find("capability 1"), std::string::npos) << output;
    EXPECT_NE(output.find("sensor 640x480"), std::string::npos) << output;
    EXPECT_NE(output.find("layout i420"), std::string::npos) << output;
    EXPECT_NE(output.find("plugged 1"), std::string::npos) << output;
    EXPECT_NE(output.find("button pending 0"), std::string::npos) << output;
}

// Each command is a process of its own, so the last `status` can show these values only if the
// earlier runs stored them outside their own memory.
TEST_F(SimulatedCameraTest, SettingsChangedByTheProgram) {
    int code = -1;
    RunSimCamExe("set layout yuy2", code);
    EXPECT_EQ(code, 0);
    RunSimCamExe("set sensor 352x288", code);
    EXPECT_EQ(code, 0);
    // Given with a 0x prefix, the value comes back from `status` below as a plain 3.
    RunSimCamExe("set capability 0x3", code);
    EXPECT_EQ(code, 0);
    // Nothing in this test polls the button, so the press is still pending when `status` runs.
    RunSimCamExe("press", code);
    EXPECT_EQ(code, 0);
    const std::string output = RunSimCamExe("status", code);
    EXPECT_NE(output.find("layout yuy2"), std::string::npos) << output;
    EXPECT_NE(output.find("sensor 352x288"), std::string::npos) << output;
    EXPECT_NE(output.find("capability 3"), std::string::npos) << output;
    EXPECT_NE(output.find("button pending 1"), std::string::npos) << output;
}

// The driver keeps its keys open between requests: each one deleted and made again under it,
// by another program or by hand, is read as it is now.
TEST_F(SimulatedCameraTest, TheDriverReadsItsKeysAsTheyAreAfterTheyAreMadeAgain) {
    // The values differ from round to round, so one left over from an earlier round cannot pass:
    // capability is 0x11, 0x12, 0x13 and the driver status 1, 2, 3.
    for (uint32_t round = 1; round <= 3; ++round) {
        SimCamSettings settings;
        settings.capability = 0x10 + round;
        settings.sensorWidth = static_cast<uint16_t>(320 * round);
        ASSERT_TRUE(SaveSimCamSettings(settings));
        ASSERT_TRUE(WriteDriverStatus(round));
        SimCamSettings read;
        LoadSimCamSettings(read);
        EXPECT_EQ(read.capability, 0x10 + round) << round;
        EXPECT_EQ(ReadDriverStatus(), round) << round;

        ASSERT_TRUE(DeleteSimCamSettings());
        DeleteStatusKey();
        // `read` still holds this round's capability, 0x11 in the first, so the check below passes
        // only if loading without a key puts the default back instead of leaving the field alone.
        LoadSimCamSettings(read);
        EXPECT_EQ(read.capability, SimCamSettings().capability) << round;
        EXPECT_EQ(ReadDriverStatus(), 0u) << round;

        // The second write of a round uses other numbers than the first: in round 1 the width goes
        // from 320 to 101 and the status from 1 to 0x101. A value read through a handle to the
        // deleted key would therefore show.
        settings.sensorWidth = static_cast<uint16_t>(100 + round);
        ASSERT_TRUE(SaveSimCamSettings(settings));
        ASSERT_TRUE(WriteDriverStatus(0x100 | round));
        LoadSimCamSettings(read);
        EXPECT_EQ(read.sensorWidth, 100 + round) << round;
        EXPECT_EQ(ReadDriverStatus(), 0x100u | round) << round;
    }
}

// The cases fail at different points: no command, an unknown one, a bad value, an unknown setting,
// an unknown option (`--no-control` is the one that exists), and a word too many after a valid
// command.
TEST_F(SimulatedCameraTest, WrongCommandsFailWithAMessage) {
    for (const char* arguments :
         {"", "bogus", "set sensor 641x480", "set layout rgb", "set capability x", "set colour 1",
          "register --control", "status now"}) {
        int code = 0;
        const std::string output = RunSimCamExe(arguments, code);
        EXPECT_NE(code, 0) << arguments;
        EXPECT_FALSE(output.empty()) << arguments;
    }
}

// Besides the line format, this pins down which requests reach the driver before the test makes
// its own, so a new request made while opening the camera would alter the expected text.
TEST_F(SimulatedCameraTest, LogPrintsOneRequestALine) {
    OpenCamera();
    CameraRequest request = MakeCameraRequest(5, 0x13);
    theCaptureDevice.SetProperty(CAMPROP_STATUS_CHANGED, request);
    int code = -1;
    std::string output = RunSimCamExe("log", code);
    EXPECT_EQ(code, 0);
    // Standard output is in text mode: line ends come out as CR LF.
    std::string lines;
    for (char c : output)
        if (c != '\r')
            lines += c;
    // Property numbers are printed in decimal and the four words in hexadecimal. The get of
    // property 2 shows only zeros although its answer carries the pixel count in the first word,
    // so the log holds a request as it arrived, not as it was answered.
    EXPECT_EQ(lines, "get 2 0x0 0x0 0x0 0x0\nset 18 0x5 0x13 0x0 0x0\n");
}

TEST_F(SimulatedCameraTest, CommandsNeedARegisteredCamera) {
    ASSERT_EQ(SimCam({"unregister"}), 0);
    for (const char* arguments : {"plug", "unplug", "press", "set layout bgr24"}) {
        int code = 0;
        const std::string output = RunSimCamExe(arguments, code);
        EXPECT_NE(code, 0) << arguments;
        // The text is checked as well as the exit code, since a command refused for some other
        // reason would also return non-zero.
        EXPECT_NE(output.find("not registered"), std::string::npos) << output;
    }
}

// The steps build on each other and cannot be reordered. Class registration and the listing as a
// video input are checked separately because `unplug` removes only the listing, while `unregister`
// removes both.
TEST_F(SimulatedCameraTest, RegisterAndUnregisterTheProgram) {
    int code = -1;
    RunSimCamExe("unregister", code);
    EXPECT_EQ(code, 0);
    EXPECT_FALSE(IsClassRegistered(CLSID_SimulatedCamera));
    EXPECT_FALSE(IsListedAsVideoInput(CLSID_SimulatedCamera));
    RunSimCamExe("register", code);
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(IsClassRegistered(CLSID_SimulatedCamera));
    EXPECT_TRUE(IsListedAsVideoInput(CLSID_SimulatedCamera));
    EXPECT_FALSE(IsListedAsVideoInput(CLSID_SimulatedPlainDevice));
    // Registering again over an existing registration has to succeed too; this time the plain
    // device is listed as well.
    RunSimCamExe("register --no-control", code);
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(IsListedAsVideoInput(CLSID_SimulatedPlainDevice));
    RunSimCamExe("unplug", code);
    EXPECT_EQ(code, 0);
    EXPECT_FALSE(IsListedAsVideoInput(CLSID_SimulatedCamera));
    EXPECT_TRUE(IsClassRegistered(CLSID_SimulatedCamera));
    const std::string output = RunSimCamExe("status", code);
    EXPECT_NE(output.find("plugged 0"), std::string::npos) << output;
    RunSimCamExe("plug", code);
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(IsListedAsVideoInput(CLSID_SimulatedCamera));
}

TEST_F(SimulatedCameraTest, TheDllRegistersItselfAsRegsvr32Would) {
    // Clears the registration first, so that the listing checked below can only come from the
    // DLL's own entry point.
    ASSERT_EQ(SimCam({"unregister"}), 0);
    const HMODULE dll = LoadLibraryA(SimCamDllPath().c_str());
    ASSERT_NE(dll, nullptr);
    using Entry = HRESULT(STDAPICALLTYPE*)();
    // GetProcAddress returns a generic function pointer; going through void* avoids the warning
    // some compilers give for a direct cast between unlike function types.
    const auto registerServer =
        reinterpret_cast<Entry>(reinterpret_cast<void*>(GetProcAddress(dll, "DllRegisterServer")));
    const auto unregisterServer = reinterpret_cast<Entry>(
        reinterpret_cast<void*>(GetProcAddress(dll, "DllUnregisterServer")));
    ASSERT_NE(registerServer, nullptr);
    ASSERT_NE(unregisterServer, nullptr);
    EXPECT_EQ(registerServer(), S_OK);
    EXPECT_TRUE(IsListedAsVideoInput(CLSID_SimulatedCamera));
    // Opening the camera shows that what the DLL registered is enough to create the object, not
    // merely to list it.
    OpenCamera();
    theCaptureDevice.Close();
    EXPECT_EQ(unregisterServer(), S_OK);
    EXPECT_FALSE(IsClassRegistered(CLSID_SimulatedCamera));
    FreeLibrary(dll);
}

// Each object of the DLL, made by its own class factory: what it answers, and that every
// interface leads back to one IUnknown; the still pin through its filter.
TEST_F(SimulatedCameraTest, TheDllsObjectsAnswerTheirInterfacesWithOneIdentity) {
    const HMODULE dll = LoadLibraryA(SimCamDllPath().c_str());
    ASSERT_NE(dll, nullptr);
    using GetClassObject = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, void**);
    // Calling this export directly gets the class factories without COM looking the classes up in
    // the registry.
    const auto getClassObject = reinterpret_cast<GetClassObject>(
        reinterpret_cast<void*>(GetProcAddress(dll, "DllGetClassObject")));
    ASSERT_NE(getClassObject, nullptr);
    // One row per interface and one column per kind of object; true means that the object must
    // answer that interface. The camera and the plain device differ in a single row,
    // ICameraPropertyAccess.
    struct Case {
        const char* name;
        const IID* iid;
        bool camera, plainDevice, page, classFactory, pin;
    };
    const Case cases[] = {
        {"IUnknown", &IID_IUnknown, true, true, true, true, true},
        {"IBaseFilter", &IID_IBaseFilter, true, true, false, false, false},
        {"IPersist", &IID_IPersist, true, true, false, false, false},
        {"IMediaFilter", &IID_IMediaFilter, true, true, false, false, false},
        {"IAMVideoControl", &IID_IAMVideoControl, true, true, false, false, false},
        {"ISpecifyPropertyPages", &IID_ISpecifyPropertyPages, true, true, false, false, false},
        {"ICameraPropertyAccess", &IID_ICameraPropertyAccess, true, false, false, false, false},
        {"IPropertyPage", &IID_IPropertyPage, false, false, true, false, false},
        {"IClassFactory", &IID_IClassFactory, false, false, false, true, false},
        {"IPin", &IID_IPin, false, false, false, false, true},
        {"IKsPropertySet", &IID_IKsPropertySet, false, false, false, false, true},
        {"IEnumPins", &IID_IEnumPins, false, false, false, false, false},
    };
    // Every interface it answers is the same object's: QueryInterface for IUnknown through
    // it gives back `identity`.
    const auto expectAnswers = [&](const char* object, IUnknown* unknown, bool Case::*answered) {
        SCOPED_TRACE(object);
        // An ASSERT in here returns from the lambda only, so the loop that called it goes on after
        // a failure.
        ASSERT_NE(unknown, nullptr);
        CComRef<IUnknown> identity;
        ASSERT_EQ(unknown->QueryInterface(IID_IUnknown, identity.ReceiveVoid()), S_OK);
        EXPECT_EQ(unknown->QueryInterface(IID_IUnknown, nullptr), E_POINTER);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            // Starts as a non-null dummy, so that the null check below proves a refused
            // QueryInterface cleared the pointer itself.
            void* raw = reinterpret_cast<void*>(1);
            const HRESULT hr = unknown->QueryInterface(*c.iid, &raw);
            // `answered` is a pointer to a member of Case and picks the column for the kind of
            // object under test.
            if (!(c.*answered)) {
                EXPECT_EQ(hr, E_NOINTERFACE);
                EXPECT_EQ(raw, nullptr);
                continue;
            }
            ASSERT_EQ(hr, S_OK);
            ASSERT_NE(raw, nullptr);
            // QueryInterface has already counted a reference for `raw`; `answer` takes that one
            // over and must release it, as nothing else here does.
            const auto answer = CComRef<IUnknown>::Adopt(static_cast<IUnknown*>(raw));
            CComRef<IUnknown> back;
            ASSERT_EQ(answer->QueryInterface(IID_IUnknown, back.ReceiveVoid()), S_OK);
            EXPECT_EQ(back.Get(), identity.Get());
        }
    };
    const struct {
        const char* name;
        const CLSID* clsid;
        bool Case::*answered;
    } objects[] = {{"camera", &CLSID_SimulatedCamera, &Case::camera},
                   {"plain device", &CLSID_SimulatedPlainDevice, &Case::plainDevice},
                   {"property page", &CLSID_SimulatedCameraPage, &Case::page}};
    for (const auto& object : objects) {
        CComRef<IClassFactory> factory;
        ASSERT_EQ(getClassObject(*object.clsid, IID_IClassFactory, factory.ReceiveVoid()), S_OK);
        expectAnswers("class factory", factory.Get(), &Case::classFactory);
        CComRef<IUnknown> made;
        ASSERT_EQ(factory->CreateInstance(nullptr, IID_IUnknown, made.ReceiveVoid()), S_OK);
        expectAnswers(object.name, made.Get(), object.answered);
        CComRef<IBaseFilter> filter;
        // The property page is no filter, so the query fails for it and the pin checks are
        // skipped; the camera and the plain device both go through them.
        if (SUCCEEDED(made.QueryInto(IID_IBaseFilter, filter))) {
            CComRef<IEnumPins> pins;
            ASSERT_EQ(filter->EnumPins(pins.Receive()), S_OK);
            CComRef<IPin> pin;
            // The count of pins fetched may be left null only because a single pin is asked for.
            ASSERT_EQ(pins->Next(1, pin.Receive(), nullptr), S_OK);
            expectAnswers("pin", pin.Get(), &Case::pin);
        }
    }
    // Every reference to the DLL's objects is held inside the loop and is gone by now; releasing
    // one after the DLL is unloaded would call code that is no longer mapped.
    FreeLibrary(dll);
}

} // namespace

namespace {

// A request of the camera's interface on a thread of its own: whether it came back in time.
bool RequestReturnsWithin(bool store, uint32_t id, DWORD timeoutMs, std::thread& caller,
                          std::atomic<bool>& returned) {
    // `store` and `id` are captured by value because this function may return while the thread is
    // still held up. `returned` is captured by reference and has to outlive the thread, so the
    // caller owns both and does the joining.
    caller = std::thread([store, id, &returned] {
        CameraRequest request = MakeCameraRequest(CAMERA_BUTTON_POLL_CODE);
        if (store)
            theCaptureDevice.SetProperty(id, request);
        else
            theCaptureDevice.GetProperty(id, request);
        // Set whatever the request's result was: it says only that the call came back.
        returned = true;
    });
    return WaitUntil(timeoutMs, [&] { return returned.load(); });
}

} // namespace

// The fault switch: a request that hangs arrives (it is logged) and comes back only once the
// fault is taken away; others are answered meanwhile; a slow one comes back after its delay.
TEST_F(SimulatedCameraTest, FaultsHoldChosenRequestsUpUntilTakenAway) {
    OpenCamera();
    ASSERT_EQ(SimCam({"fault", "hang", "set", "14"}), 0);
    std::string status;
    ASSERT_EQ(SimCam({"status"}, &status), 0);
    EXPECT_NE(status.find("fault hang set 14\n"), std::string::npos) << status;
    // Drops what opening the camera logged, so that the counts below concern the held request
    // alone.
    ClearRequestLog();
    std::thread caller;
    std::atomic<bool> returned{false};
    // From here to the join only EXPECT is used: an ASSERT that left the test early would destroy
    // a thread not yet joined, which terminates the whole test program.
    EXPECT_FALSE(RequestReturnsWithin(true, CAMPROP_BUTTON_POLL, 1500, caller, returned));
    EXPECT_EQ(CountLinesStartingWith(SimCamLogLines(), "set 14 0x4 "), 1u);
    CameraRequest other;
    const DWORD asked = GetTickCount();
    EXPECT_EQ(theCaptureDevice.GetProperty(CAMPROP_SENSOR_PIXELS, other), 0);
    EXPECT_EQ(other.dwWords[0], 640u * 480u);
    // The unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10
    // gives 32 ms.
    EXPECT_LT(GetTickCount() - asked, 1000u);
    EXPECT_EQ(SimCam({"fault", "clear"}), 0);
    EXPECT_TRUE(WaitUntil(2000, [&] { return returned.load(); }));
    caller.join();
    // Carried out once, logged once.
    EXPECT_EQ(CountLinesStartingWith(SimCamLogLines(), "set 14 0x4 "), 1u);

    ASSERT_EQ(SimCam({"fault", "slow", "get", "2", "600"}), 0);
    const DWORD started = GetTickCount();
    EXPECT_EQ(theCaptureDevice.GetProperty(CAMPROP_SENSOR_PIXELS, other), 0);
    // The limit lies 50 ms under the 600 ms delay because GetTickCount advances in steps of some
    // 10 to 16 ms and can make the wait look shorter than it was.
    EXPECT_GE(GetTickCount() - started, 550u);
    EXPECT_EQ(other.dwWords[0], 640u * 480u);
    // In turn: no property number, no delay, an unknown page mode, and a direction that is neither
    // get nor set.
    for (const char* bad : {"hang set", "slow get 2", "pages none", "hang put 14"}) {
        int code = 0;
        const std::string output = RunSimCamExe(std::string("fault ") + bad, code);
        EXPECT_EQ(code, 2) << bad;
        EXPECT_FALSE(output.empty()) << bad;
    }
}

// The page fault: the filter names a class nobody registered, alone or before its own page.
TEST_F(SimulatedCameraTest, ThePageFaultNamesAPageThatCannotBeCreated) {
    OpenCamera();
    struct Case {
        const char* fault;
        std::vector<GUID> named;
    };
    const Case cases[] = {
        {"normal", {CLSID_SimulatedCameraPage}},
        {"missing", {CLSID_SimulatedMissingPage}},
        {"mixed", {CLSID_SimulatedMissingPage, CLSID_SimulatedCameraPage}},
    };
    // The filter is created once, before any fault is chosen, so each pass also shows that an
    // existing object follows a change of the fault at its next GetPages.
    CComRef<IBaseFilter> filter;
    ASSERT_EQ(CoCreateInstance(CLSID_SimulatedCamera, nullptr, CLSCTX_INPROC_SERVER,
                               IID_IBaseFilter, filter.ReceiveVoid()),
              S_OK);
    CComRef<ISpecifyPropertyPages> pages;
    ASSERT_EQ(filter.QueryInto(IID_ISpecifyPropertyPages, pages), S_OK);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        ASSERT_EQ(SimCam({"fault", "pages", c.fault}), 0);
        CAUUID named = {0, nullptr};
        ASSERT_EQ(pages->GetPages(&named), S_OK);
        // GetPages leaves its array for the caller to free. It is taken over before the next
        // ASSERT, so that an early return frees it too.
        const UniqueTaskMemory<GUID> owned(named.pElems);
        // Has to stop the test on a mismatch, since the loop below indexes `c.named` by the count
        // that the filter returned.
        ASSERT_EQ(named.cElems, c.named.size());
        for (ULONG i = 0; i < named.cElems; ++i)
            EXPECT_TRUE(IsEqualGUID(named.pElems[i], c.named[i])) << i;
    }
    CComRef<IPropertyPage> missing;
    EXPECT_EQ(CoCreateInstance(CLSID_SimulatedMissingPage, nullptr, CLSCTX_INPROC_SERVER,
                               IID_IPropertyPage, missing.ReceiveVoid()),
              REGDB_E_CLASSNOTREG);
}
