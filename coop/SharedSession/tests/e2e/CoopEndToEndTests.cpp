// The cooperative mode end to end: the real FacetDesk, every plug-in the
// build made and a driver plug-in, against the socket.io test server on
// loopback, with a scripted client of the cooperative client library in this
// process as the second station. FacetDesk signs in from its panel, creates
// a room for the tab of a stone picture and invites the second station's
// user, who enters; the master's zoom and pan reach the second station and
// its cursor is drawn over FacetDesk's view; then the second station takes
// over as master, puts a file of its own into the room, which FacetDesk
// downloads and opens in the tab, and zooms and pans, which FacetDesk's view
// follows. On screens of a laptop's and a desktop's size, the panel's
// sign-up, sign-in and password-restore pages show every field whole where
// a user can click it, and FacetDesk signs in by typing into them.
#include "Accounts.h"
#include "Installation.h"
#include "OwnDisplay.h"
#include "Reports.h"
#include "ScratchFolder.h"

#include "VariantFactory.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

using coop::MakeCollection;
using coop::MakeString;
using qvl::Ref;
using qvltest::Report;

namespace {

const char* const kDeskEmail = "desk@example.com";
const char* const kGuestEmail = "guest@example.com";
// The second station's zoom and pan, as it publishes them and as
// FacetDesk's view should show them.
constexpr double kFollowScale = 2.5, kFollowX = 12.0, kFollowY = -7.0;

// What reaches the scripted station from the room, from its network thread:
// the view states published and the cursors of the other station.
class CRoomTraffic : public qvl::INotifiable3, public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CRoomTraffic)
    int QueryInterface(const char* id, void** out) override
    {
        return qvl::QueryFromTable(id, out,
                                   {qvl::QueryPart<qvl::INotifiable3>(qvl::INotifiable3::IID(), this),
                                    qvl::QueryPart<qvl::INotifiable3>(qvl::IObject::IID(), this)});
    }
    int Notify(qvl::IObject*, const char*, const char*, qvl::IObject* argument, uintptr_t) override
    {
        std::lock_guard<std::mutex> hold(m_lock);
        if (Ref<coop::IRoomDataResponse> published = qvl::QueryRef<coop::IRoomDataResponse>(argument))
            m_states.push_back({published->GetSlotId(), published->GetData()});
        else if (Ref<coop::ICoopMouseMove> cursor = qvl::QueryRef<coop::ICoopMouseMove>(argument))
            m_cursor = std::make_pair(cursor->GetX(), cursor->GetY());
        return 0;
    }
    void Watch(coop::ICooperativeClient* client, bool on)
    {
        client->RoomDataPublished(this, 0, on);
        client->MouseMoved(this, 0, on);
    }
    // The latest state published for the slot, or "".
    std::string LastState(const std::string& slotId)
    {
        std::lock_guard<std::mutex> hold(m_lock);
        for (auto each = m_states.rbegin(); each != m_states.rend(); ++each)
            if (each->first == slotId)
                return each->second;
        return "";
    }
    std::optional<std::pair<float, float>> Cursor()
    {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_cursor;
    }

private:
    std::mutex m_lock;
    std::vector<std::pair<std::string, std::string>> m_states;
    std::optional<std::pair<float, float>> m_cursor;
};

// Waits in rounds of 50 ms until `done` holds, for `seconds` at most: a
// guard against a station that never answers, not a measure.
bool Within(int seconds, const std::function<bool()>& done)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

// A view state as another station reads it: the scale and shift members
// wherever the document holds them.
struct ViewState {
    double scale = 0.0, x = 0.0, y = 0.0;
    int found = 0;
};
void Collect(const QJsonValue& value, ViewState* state)
{
    if (value.isArray()) {
        for (const QJsonValue& each : value.toArray())
            Collect(each, state);
        return;
    }
    const QJsonObject object = value.toObject();
    for (auto member = object.begin(); member != object.end(); ++member) {
        if (member.key() == "scale")
            state->scale = member.value().toDouble(), ++state->found;
        else if (member.key() == "shift_x")
            state->x = member.value().toDouble(), ++state->found;
        else if (member.key() == "shift_y")
            state->y = member.value().toDouble(), ++state->found;
        else
            Collect(member.value(), state);
    }
}
ViewState Decode(const std::string& text)
{
    ViewState state;
    Collect(QJsonDocument::fromJson(QByteArray::fromStdString(text)).object(), &state);
    return state;
}
// The document with its scale and shift replaced, every other member kept.
QJsonValue Replace(const QJsonValue& value, double scale, double x, double y)
{
    if (value.isArray()) {
        QJsonArray array;
        for (const QJsonValue& each : value.toArray())
            array.append(Replace(each, scale, x, y));
        return array;
    }
    if (!value.isObject())
        return value;
    QJsonObject object = value.toObject();
    for (auto member = object.begin(); member != object.end(); ++member) {
        if (member.key() == "scale")
            member.value() = scale;
        else if (member.key() == "shift_x")
            member.value() = x;
        else if (member.key() == "shift_y")
            member.value() = y;
        else
            member.value() = Replace(member.value(), scale, x, y);
    }
    return object;
}
std::string Restated(const std::string& text, double scale, double x, double y)
{
    const QJsonValue changed = Replace(QJsonDocument::fromJson(QByteArray::fromStdString(text)).object(), scale, x, y);
    return QJsonDocument(changed.toObject()).toJson(QJsonDocument::Compact).toStdString();
}

Ref<qvl::ICollection> Texts(const std::vector<std::string>& texts)
{
    Ref<qvl::ICollection> list = MakeCollection();
    for (const std::string& text : texts)
        list->Add(MakeString(text).Get());
    return list;
}

// FacetDesk laid out with every plug-in, the driver, and the cooperative
// plug-in configured for the test server, in a scratch folder of its own so
// that runs of this test at the same time never share an installation.
class Installation : private qvltest::ScratchFolder, public qvltest::Installation {
public:
    explicit Installation(const std::string& endpoint)
        : qvltest::ScratchFolder("coop-e2e"), qvltest::Installation(Path() / "install")
    {
        AddAllPlugins();
        AddFixture(COOP_E2E_FIXTURE_DIR, "CoopStationDriver");
        std::string wiring = TestWiring();
        wiring.insert(wiring.rfind("</qvlconfig>"), R"(  <Config>
    <id>com.velquor.vk.CSharedSession/1.1</id>
    <values>
      <key name="serverURL" value=")" + endpoint + R"("/>
    </values>
  </Config>
)");
        Write("FacetDesk.qvlconfig.xml", wiring);
        fs::create_directories(Cues());
        fs::create_directories(COOP_E2E_ARTIFACT_DIR);
    }
    fs::path Cues() const { return Root() / "cues"; }
    fs::path Cache() const { return Root() / "cache"; }

    // The stations' run on the X display given.
    qvltest::CommandResult Run(const std::string& display, const fs::path& picture) const
    {
        // The desktop's secret store stays out of reach, and the cache is
        // the installation's.
        char follow[64];
        std::snprintf(follow, sizeof follow, "%g %g %g", kFollowScale, kFollowX, kFollowY);
        const std::string env = std::string("DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/bus") +
                                " XDG_CACHE_HOME='" + Cache().string() + "' DISPLAY=" + display +
                                " COOP_E2E_EMAIL=" + kDeskEmail + " COOP_E2E_GUEST=" + kGuestEmail +
                                " COOP_E2E_FOLLOW='" + follow + "' COOP_E2E_CUES='" + Cues().string() +
                                "' COOP_E2E_ARTIFACTS='" + COOP_E2E_ARTIFACT_DIR + "'";
        return RunInside(env, "'" + picture.string() + "'", 240);
    }
    // The pages' walk on the X display given, screenshots named after `shot`.
    qvltest::CommandResult RunPages(const std::string& display, const std::string& shot) const
    {
        return RunInside(Scenario(display, "pages") + " COOP_E2E_EMAIL=" + kDeskEmail + " COOP_E2E_SHOT=" + shot, "",
                         240);
    }
    // Started with a room link on the command line, on the X display given.
    qvltest::CommandResult RunLink(const std::string& display, const std::string& link) const
    {
        return RunInside(Scenario(display, "link"), "'--url=" + link + "'", 240);
    }
    // Signed in to a server that floods the station, on the X display given.
    qvltest::CommandResult RunFlood(const std::string& display) const
    {
        return RunInside(Scenario(display, "flood") + " COOP_E2E_EMAIL=" + kDeskEmail, "", 240);
    }

private:
    // The environment of a scenario of the driver on the X display given.
    std::string Scenario(const std::string& display, const char* scenario) const
    {
        return std::string("DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/bus") + " XDG_CACHE_HOME='" +
               Cache().string() + "' DISPLAY=" + display + " COOP_E2E_SCENARIO=" + scenario + " COOP_E2E_ARTIFACTS='" +
               COOP_E2E_ARTIFACT_DIR + "'";
    }
};

std::string Contents(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

bool Make(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

// The master of the room uploads the file and lays it out as the one layer
// of the room's first view; null, or the step that failed.
const char* LayOutOneFile(coop::ICooperativeClient* master, const std::string& roomId, const fs::path& path)
{
    Ref<coop::IHTTPResponse> reply;
    Ref<coop::IRoomFile> file;
    if (master->UploadFile(path.c_str(), nullptr, nullptr, reply.OutParam(), file.OutParam()) != 0 ||
        master->AddFileToRoom(roomId.c_str(), file.Get()) != 0)
        return "upload";
    Ref<qvl::IString> group;
    file->GetGroupId(group.OutParam());
    Ref<qvl::ICollection> sizes = MakeCollection();
    for (const long size : {0L, 0L, static_cast<long>(fs::file_size(path))}) {
        Ref<qvl::IVariant> value;
        qvl::VariantFactory::Instance()->CreateInt(static_cast<int>(size), value.OutParam());
        sizes->Add(value.Get());
    }
    if (master->ChangeSlotListInRoom(roomId.c_str(), Texts({"tab", "0", "0_0"}).Get(),
                                     Texts({"", "", sltest::Text(group.Get())}).Get(), sizes.Get(),
                                     Texts({"", "", ""}).Get(), Texts({"tab", "view", "layer"}).Get()) != 0)
        return "slots";
    return nullptr;
}

// What the scripted station saw; `failed` names the step that went wrong.
struct Script {
    std::string failed;
    std::string roomId;
    std::string masterState;  // FacetDesk's last state of its first view
    std::pair<float, float> guestCursor;
};

// The second station's part, run while FacetDesk runs.
Script PlayGuest(sstest::Account& guest, const Installation& install, const sltest::NodeServer& server,
                 const fs::path& roomFile)
{
    Script seen;
    Ref<CRoomTraffic> traffic(new CRoomTraffic);
    traffic->Watch(guest.client.Get(), true);
    struct Unwatch {
        CRoomTraffic* traffic;
        coop::ICooperativeClient* client;
        ~Unwatch() { traffic->Watch(client, false); }
    } unwatch{traffic.Get(), guest.client.Get()};
    auto fail = [&seen](const char* step) {
        seen.failed = step;
        return seen;
    };

    // Invited by FacetDesk's user, the guest enters the room.
    if (!guest.events->WaitFor("RoomAdded", 1, std::chrono::seconds(90)))
        return fail("invitation");
    Ref<coop::IRoomList> rooms;
    Ref<coop::IRoom> room;
    Ref<qvl::IString> id;
    guest.client->GetRoomList(rooms.OutParam());
    if (!rooms || rooms->GetAt(0, room.OutParam()) != 0 || !room)
        return fail("room list");
    room->GetId(id.OutParam());
    seen.roomId = sltest::Text(id.Get());
    if (guest.client->EnterRoom(seen.roomId.c_str()) != 0)
        return fail("enter");

    // The master zooms, pans and points at its view: its states come, and
    // its cursor, first where the wheel and the drag left it and then where
    // it points, which the cue names. Once that cursor is here, so are the
    // states sent before it; the guest points a little beside it, which
    // FacetDesk's view shows.
    std::pair<float, float> pointed;
    if (!Within(60, [&] {
            return std::sscanf(Contents(install.Cues() / "pointed").c_str(), "%f,%f", &pointed.first,
                               &pointed.second) == 2;
        }))
        return fail("pointed");
    if (!Within(60, [&] {
            const std::optional<std::pair<float, float>> cursor = traffic->Cursor();
            return cursor && std::fabs(cursor->first - pointed.first) < 1.0f &&
                   std::fabs(cursor->second - pointed.second) < 1.0f;
        }))
        return fail("master's cursor");
    const std::pair<float, float> deskCursor = *traffic->Cursor();
    seen.masterState = traffic->LastState("0");
    seen.guestCursor = {deskCursor.first + 20.0f, deskCursor.second + 15.0f};
    if (guest.client->MouseMove(seen.roomId.c_str(), "0", seen.guestCursor.first, seen.guestCursor.second) != 0)
        return fail("cursor");
    if (!Within(60, [&] { return fs::exists(install.Cues() / "cursor"); }))
        return fail("cursor drawn");

    // The guest takes over and lays a file of its own out as the one layer
    // of the first view.
    if (guest.client->ChangeUserRole(seen.roomId.c_str(), coop::kRoleMaster) != 0 ||
        !guest.events->WaitFor("RoomUserRoleChanged", 1, std::chrono::seconds(30)))
        return fail("master role");
    if (const char* step = LayOutOneFile(guest.client.Get(), seen.roomId, roomFile))
        return fail(step);

    // Once FacetDesk has laid its tab out, it asks for the slots' states:
    // the new master's zoom and pan go to the room.
    if (!Within(90, [&] { return sstest::ReceivedByServer(server, "request-room-slots-state") >= 1; }))
        return fail("laid out");
    if (seen.masterState.empty() ||
        guest.client->RoomPublish(seen.roomId.c_str(), "0",
                                  Restated(seen.masterState, kFollowScale, kFollowX, kFollowY).c_str()) != 0)
        return fail("publish");
    return seen;
}

// FacetDesk's user gets an account on the server.
void SignUpDesk(const sltest::NodeServer& server)
{
    sstest::Account desk(server.Endpoint(), kDeskEmail);
    const coop::RGBColor colour{0, 160, 255};
    ASSERT_EQ(desk.client->SignUp(kDeskEmail, "pw", "Desk", &colour), 0);
    ASSERT_TRUE(desk.events->WaitFor("ThisUserSignedUp"));
}

TEST(CoopEndToEnd, TwoStationsShareARoomsViewCursorsAndFiles)
{
    sltest::NodeServer server;
    SLTEST_START_SERVER(server, "normal");
    sltest::WireImports();

    // FacetDesk's user has an account; the guest, whose colour is magenta,
    // is signed in from the start.
    ASSERT_NO_FATAL_FAILURE(SignUpDesk(server));
    sstest::Account guest(server.Endpoint(), kGuestEmail);
    const coop::RGBColor magenta{255, 0, 255};
    ASSERT_EQ(guest.client->SignUp(kGuestEmail, "pw", "Guest", &magenta), 0);
    ASSERT_TRUE(guest.events->WaitFor("ThisUserSignedUp"));
    ASSERT_EQ(guest.client->SignIn(kGuestEmail, "pw"), 0);
    ASSERT_TRUE(guest.events->WaitFor("ThisUserSignedIn"));

    Installation install(server.Endpoint());
    const fs::path stone = install.Root() / "stone.png";
    const fs::path roomFile = install.Root() / "guest-stone.png";
    ASSERT_TRUE(Make("convert -size 320x240 radial-gradient:white-gray30 -depth 8 'PNG24:" + stone.string() + "'"));
    ASSERT_TRUE(Make("convert -size 200x150 xc:'#20c040' -depth 8 'PNG24:" + roomFile.string() + "'"));

    // An X server of its own: many runs of this test may start at once.
    qvltest::OwnDisplay display("1600x1000");
    ASSERT_NE(display.Name(), "");
    qvltest::CommandResult desk;
    std::thread station([&] { desk = install.Run(display.Name(), stone); });
    const Script seen = PlayGuest(guest, install, server, roomFile);
    station.join();
    // A crash of the program leaves its report among the artifacts.
    const fs::path reports = install.Cache() / "FacetDesk" / "crash-reports";
    if (fs::exists(reports))
        fs::copy(reports, fs::path(COOP_E2E_ARTIFACT_DIR) / "crash-reports",
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    const std::string& out = desk.output;
    EXPECT_EQ(seen.failed, "") << out;
    EXPECT_EQ(desk.exitCode, 0) << out;

    // Signed in from the panel, FacetDesk leads a room made for the
    // picture's tab, and sees the guest come in.
    EXPECT_EQ(Report(out, "opened"), "tabs=1 layers=1") << out;
    EXPECT_EQ(Report(out, "signedin"), std::string("email=") + kDeskEmail) << out;
    EXPECT_EQ(Report(out, "room"), "Room: Stone E2E master=1") << out;
    EXPECT_EQ(Report(out, "guest"), "members=2 inside=2") << out;

    // (a) The zoom and pan made with the view's own tools reach the guest:
    // the last state of the first view has the scale and shift FacetDesk's
    // view shows, which are not those it started with.
    float scale = 0.0f, x = 0.0f, y = 0.0f, before = 0.0f;
    ASSERT_EQ(std::sscanf(Report(out, "zoomed").c_str(), "scale=%f shift=%f,%f", &scale, &x, &y), 3) << out;
    ASSERT_EQ(std::sscanf(Report(out, "before").c_str(), "scale=%f", &before), 1) << out;
    EXPECT_NE(scale, before) << out;
    EXPECT_NE(x, 0.0f) << out;
    const ViewState published = Decode(seen.masterState);
    EXPECT_EQ(published.found, 3) << seen.masterState;
    EXPECT_NEAR(published.scale, scale, 1e-3) << seen.masterState;
    EXPECT_NEAR(published.x, x, 1e-3) << seen.masterState;
    EXPECT_NEAR(published.y, y, 1e-3) << seen.masterState;

    // (b) Cursors both ways: FacetDesk's pointer reached the guest, and the
    // guest's cursor, put beside it, is drawn in the guest's colour over
    // FacetDesk's view, where there was none of it before.
    int without = -1, with = -1;
    ASSERT_EQ(std::sscanf(Report(out, "cursor").c_str(), "before=%d after=%d", &without, &with), 2) << out;
    EXPECT_EQ(without, 0) << out;
    EXPECT_GT(with, 0) << out;
    // The cursor's mark (four pixels across) lies where the guest put it on
    // the canvas, not where FacetDesk's own pointer was.
    float markX = 0.0f, markY = 0.0f;
    ASSERT_EQ(std::sscanf(Report(out, "cursorat").c_str(), "%f,%f", &markX, &markY), 2) << out;
    EXPECT_NEAR(markX, seen.guestCursor.first, 2.0f) << out;
    EXPECT_NEAR(markY, seen.guestCursor.second, 2.0f) << out;

    // The guest takes over: FacetDesk's station is a listener of the room.
    EXPECT_EQ(Report(out, "role"), std::to_string(coop::kRoleListener)) << out;

    // (c) The guest's room file comes down whole into FacetDesk's cache and
    // opens as the one layer of the view, which shows its green.
    const std::string opened = Report(out, "roomfile");
    const std::string head = "layers=1 path=";
    ASSERT_EQ(opened.rfind(head, 0), 0u) << out;
    const fs::path cached = opened.substr(head.size());
    EXPECT_EQ(cached.filename(), "guest-stone.png");
    EXPECT_EQ(cached.string().rfind(install.Cache().string() + "/", 0), 0u) << cached;
    EXPECT_EQ(Contents(cached), Contents(roomFile));
    int green = 0;
    EXPECT_EQ(std::sscanf(Report(out, "shown").c_str(), "green=%d", &green), 1) << out;
    EXPECT_GT(green, 0) << out;

    // (a, the other way) The new master's zoom and pan appear in FacetDesk's
    // view.
    char follow[64];
    std::snprintf(follow, sizeof follow, "scale=%g shift=%g,%g", kFollowScale, kFollowX, kFollowY);
    EXPECT_EQ(Report(out, "followed"), follow) << out;
    EXPECT_EQ(Report(out, "done"), "") << out;
}

TEST(CoopEndToEnd, ThePagesShowTheirFieldsWholeAndSignInByTyping)
{
    sltest::NodeServer server;
    SLTEST_START_SERVER(server, "normal");
    sltest::WireImports();
    ASSERT_NO_FATAL_FAILURE(SignUpDesk(server));
    // The page and the number of line edits and buttons it shows; the rooms
    // panel comes after the sign-in.
    const std::vector<std::pair<std::string, int>> pages = {{"startPage", 2},
                                                            {"signUpDialog", 6},
                                                            {"signindialog", 5},
                                                            {"passwordrestoredialog", 6},
                                                            {"ConnectedUserPanel", 10}};
    for (const char* size : {"1280x800", "1920x1080"}) {
        SCOPED_TRACE(size);
        qvltest::OwnDisplay display(size);
        ASSERT_NE(display.Name(), "");
        Installation install(server.Endpoint());
        const qvltest::CommandResult run = install.RunPages(display.Name(), std::string("coop-pages-") + size);
        const std::string& out = run.output;
        EXPECT_EQ(run.exitCode, 0) << out;
        EXPECT_EQ(Report(out, "screen"), size) << out;
        // Every visit of every page: the start page and the sign-in page are
        // met twice on the way.
        for (const auto& [page, fields] : pages) {
            const std::vector<std::string> visits = qvltest::Reports(out, "page " + page);
            EXPECT_EQ(visits.size(), page == "startPage" || page == "signindialog" ? 2u : 1u) << page << "\n" << out;
            for (const std::string& seen : visits)
                EXPECT_EQ(seen, "fields=" + std::to_string(fields) + " short=0 unseen=0") << page << "\n" << out;
        }
        EXPECT_EQ(Report(out, "typed"), "1") << out;
        EXPECT_EQ(Report(out, "signedin"), std::string("email=") + kDeskEmail) << out;
        EXPECT_EQ(Report(out, "done"), "") << out;
    }
}

// A room link names the room of another station's user and FacetDesk's
// user's e-mail: FacetDesk opens its panel on the sign-in page with that
// e-mail, asks once signed in, and enters the room as from the panel, in a
// tab of its own that shows the room's file.
TEST(CoopEndToEnd, ARoomLinkOnTheCommandLineOpensTheRoomInATab)
{
    sltest::NodeServer server;
    SLTEST_START_SERVER(server, "normal");
    sltest::WireImports();
    ASSERT_NO_FATAL_FAILURE(SignUpDesk(server));
    sstest::Account guest(server.Endpoint(), kGuestEmail);
    ASSERT_TRUE(guest.SignUpAndIn());
    const std::string roomId = sstest::OpenSharedRoom(guest, nullptr);
    ASSERT_FALSE(roomId.empty());

    // The guest's room holds one picture as the one layer of its first view,
    // and FacetDesk's user is a member.
    Installation install(server.Endpoint());
    const fs::path roomFile = install.Root() / "linked-stone.png";
    ASSERT_TRUE(Make("convert -size 200x150 xc:'#20c040' -depth 8 'PNG24:" + roomFile.string() + "'"));
    ASSERT_EQ(LayOutOneFile(guest.client.Get(), roomId, roomFile), nullptr);
    ASSERT_EQ(guest.client->InviteUsersByEmail(roomId.c_str(), Texts({kDeskEmail}).Get()), 0);

    qvltest::OwnDisplay display("1600x1000");
    ASSERT_NE(display.Name(), "");
    const std::string link = "QVLAPP://CoopPlugin/?action=openroom&roomid=" + roomId + "&useremail=" + kDeskEmail;
    const qvltest::CommandResult run = install.RunLink(display.Name(), link);
    const std::string& out = run.output;
    EXPECT_EQ(run.exitCode, 0) << out;
    EXPECT_EQ(Report(out, "linkpage"), std::string("signindialog email=") + kDeskEmail) << out;
    EXPECT_EQ(Report(out, "asked"), "A link asks to enter the cooperative room \"Stone 7\" as " +
                                        std::string(kDeskEmail) + ", and to download and open the room's files.")
        << out;
    // Invited, FacetDesk's user is a listener of the room.
    EXPECT_EQ(Report(out, "linkroom"), "tabs=0+1 file=linked-stone.png layers=1 role=2") << out;
    EXPECT_EQ(sstest::ReceivedByServer(server, "enter-room"), 1) << out;
    EXPECT_EQ(Report(out, "done"), "") << out;
}

// A server that sends "wrong-token-entered" 5,000 times among twenty
// errors and then drops the connection, which FacetDesk makes again: one box
// is up at a time, each keeps the title and text it showed first and tells
// what came with its message and how many follow; the first shows the first
// message and counts its repeats, ten errors wait behind it, the last of
// them counts the ten that did not fit, and the lost connection's box
// follows. The window closed while that one waits closes, no box shows
// after, and the program ends.
TEST(CoopEndToEnd, AServersFloodOfMessagesShowsInOneBoxAndTheWindowStillCloses)
{
    sltest::NodeServer server;
    SLTEST_START_SERVER(server, "flood");
    sltest::WireImports();
    ASSERT_NO_FATAL_FAILURE(SignUpDesk(server));
    qvltest::OwnDisplay display("1600x1000");
    ASSERT_NE(display.Name(), "");
    Installation install(server.Endpoint());
    const qvltest::CommandResult run = install.RunFlood(display.Name());
    const std::string& out = run.output;
    EXPECT_EQ(run.exitCode, 0) << out;
    EXPECT_EQ(Report(out, "flood"), "boxes=11 opened=11 most=1 changed=0") << out;
    std::vector<std::string> expected = {
        "Error|Wrong token!|This message came 4999 more times. / 11 more messages follow."};
    for (int error = 1; error <= 10; ++error)
        expected.push_back("Error|Flood " + std::to_string(250 * error) + "|" +
                           (error < 10
                                ? std::to_string(11 - error) + " more messages follow."
                                : "10 more messages came after it and are not shown. / One more message follows."));
    EXPECT_EQ(qvltest::Reports(out, "box"), expected) << out;
    EXPECT_EQ(qvltest::Reports(out, "late"), std::vector<std::string>()) << out;
    EXPECT_EQ(Report(out, "done"), "") << out;
}

}  // namespace
