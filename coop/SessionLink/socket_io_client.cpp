// The socket.io session. This is the one unit that includes the websocket
// and network libraries: their headers are heavy to compile.
#include "socket_io_client.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/write.hpp>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <websocketpp/client.hpp>
#include <websocketpp/config/asio_client.hpp>

#include <cstdlib>
#include <iostream>
#include <set>
#include <sstream>

namespace socketio {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;

// The handshake's network loop, for another thread to stop.
struct HandshakeCancel {
    // Guards both fields below. cancel_handshake holds it from the null check through the call to
    // stop(), so the loop cannot go out of scope in between.
    std::mutex lock;
    // Borrowed from the stack of ExchangeHttp, which sets it just before running the loop and
    // nulls it right after. Null therefore means there is no loop to stop.
    asio::io_context* running = nullptr;
    // Sticky: cancel_handshake sets it and nothing here clears it. A cancel that arrives before
    // the loop starts still takes effect, and a later handshake on the same handler is given up as
    // well.
    bool cancelled = false;
};

namespace {

// A handshake reply larger than this is not a socket.io handshake.
constexpr size_t kMaxHandshakeReply = 64 * 1024;

// Events whose payload carries a password or a reset token: their frames
// are never written to a log, only their names.
bool IsSecretEvent(const std::string& name)
{
    // Names are matched exactly, case included. emit_event asks this to decide whether the log
    // gets the whole frame or just the event name, so a new event carrying credentials has to be
    // added here.
    static const std::set<std::string> secret = {"sign-up", "sign-in", "enter-temporary-token"};
    return secret.count(name) != 0;
}

// The websocket's access channels when logging: all of them but the frame
// payloads, which would show the frames of passwords and tokens whole.
constexpr websocketpp::log::level kAccessChannels =
    websocketpp::log::alevel::all & ~websocketpp::log::alevel::frame_payload;

// True for empty text as well. ParseFrame relies on that, because the id between the first two
// colons is usually blank, as in "5:::"; callers that need a number must reject the empty case
// themselves.
bool AllDigits(const std::string& text)
{
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// A frame's JSON, however deeply the server nested it: the parser keeps its
// own stack instead of the network thread's.
void ParseData(const std::string& data, rapidjson::Document* document)
{
    document->Parse<rapidjson::kParseIterativeFlag>(data.c_str(), data.size());
}

// Expects text that has passed AllDigits. Nine digits is the longest length that always fits 32
// bits (999999999), so longer text gives 0 instead of overflowing. Empty text gives 0 too, which
// callers treat as "no value" or as an invalid port.
unsigned ToUnsigned(const std::string& text)
{
    if (text.empty() || text.size() > 9)
        return 0;
    return static_cast<unsigned>(std::strtoul(text.c_str(), nullptr, 10));
}

// One context per host, since the host name is built into the verify callback. The peer must
// present a chain that leads to the system's trusted roots and a certificate issued for this host;
// otherwise the TLS handshake fails.
std::shared_ptr<asio::ssl::context> MakeTlsContext(const std::string& host)
{
    auto context = std::make_shared<asio::ssl::context>(asio::ssl::context::tls_client);
    context->set_default_verify_paths();
    context->set_verify_mode(asio::ssl::verify_peer);
    context->set_verify_callback(asio::ssl::host_name_verification(host));
    return context;
}

// The raw HTTP reply of one request, read to its end (the request asks the
// server to close), all within the time-out, unless cancelled first.
std::string ExchangeHttp(const ServerEndpoint& server, const std::string& request, std::chrono::milliseconds timeout,
                         HandshakeCancel& cancel)
{
    // Declared first so that it is destroyed last: the resolver, the stream and the pending
    // operations all depend on it. The handlers below capture these locals by reference, which
    // works because they run only inside run_for in this same call.
    asio::io_context io;
    tcp::resolver resolver(io);
    std::shared_ptr<asio::ssl::context> tls = MakeTlsContext(server.host);
    asio::ssl::stream<tcp::socket> stream(io, *tls);
    // Sends the host name in the TLS greeting (SNI), so that a server with several names on one
    // address can choose the matching certificate. The stream exists for plain connections too,
    // where just its inner socket is used.
    SSL_set_tlsext_host_name(stream.native_handle(), server.host.c_str());
    std::string reply;
    boost::system::error_code failure;
    bool finished = false;

    // Generic so that the same write-then-read steps serve the bare TCP socket and the TLS stream.
    // It only queues the write; the read is started from the write's completion, and the reply is
    // complete once finished is set.
    auto exchange = [&](auto& channel) {
        asio::async_write(channel, asio::buffer(request), [&](const boost::system::error_code& error, size_t) {
            if (error) {
                failure = error;
                return;
            }
            asio::async_read(
                channel, asio::dynamic_buffer(reply, kMaxHandshakeReply),
                [&](const boost::system::error_code& readError, size_t) {
                    // The server closing the connection is how the reply ends, so end-of-file
                    // counts as success. So does stream_truncated, which is what a TLS peer causes
                    // by closing without a close notification.
                    if (readError && readError != asio::error::eof && readError != asio::ssl::error::stream_truncated)
                        failure = readError;
                    finished = true;
                });
        });
    };
    // Starts the chain of resolve, connect, optional TLS handshake, write and read. Each step is
    // started by the one before it; a step that fails records the error and starts nothing
    // further, so the loop runs out of work and run_for returns early.
    resolver.async_resolve(server.host, std::to_string(server.port),
                           [&](const boost::system::error_code& error, const tcp::resolver::results_type& results) {
                               if (error) {
                                   failure = error;
                                   return;
                               }
                               asio::async_connect(
                                   stream.next_layer(), results,
                                   [&](const boost::system::error_code& connectError, const tcp::endpoint&) {
                                       if (connectError) {
                                           failure = connectError;
                                           return;
                                       }
                                       if (!server.tls) {
                                           exchange(stream.next_layer());
                                           return;
                                       }
                                       stream.async_handshake(asio::ssl::stream_base::client,
                                                              [&](const boost::system::error_code& tlsError) {
                                                                  if (tlsError)
                                                                      failure = tlsError;
                                                                  else
                                                                      exchange(stream);
                                                              });
                                   });
                           });
    {
        // Checking the flag and publishing the loop under one lock leaves no gap for a cancel: it
        // either came earlier and is seen here, or comes later and finds the pointer. If it stops
        // the loop before run_for is reached, run_for returns at once.
        std::lock_guard<std::mutex> guard(cancel.lock);
        if (cancel.cancelled)
            throw std::runtime_error("Socket.IO Handshake: given up");
        cancel.running = &io;
    }
    io.run_for(timeout);
    {
        // The pointer is withdrawn before io is destroyed. A cancel is reported ahead of any other
        // outcome, even if the reply had just arrived in full.
        std::lock_guard<std::mutex> guard(cancel.lock);
        cancel.running = nullptr;
        if (cancel.cancelled)
            throw std::runtime_error("Socket.IO Handshake: given up");
    }
    // The order of these checks matters: a recorded error is more precise than the time-out
    // message, and it also leaves finished false when it came before the read.
    if (failure)
        throw boost::system::system_error(failure);
    if (!finished)
        throw std::runtime_error("Socket.IO Handshake: no complete reply within " + std::to_string(timeout.count()) +
                                 " ms");
    // The read also completes without an error when the buffer reaches its limit, so finished
    // alone does not show that the server's reply ended. A reply that fills all 65536 bytes is
    // treated as cut off.
    if (reply.size() >= kMaxHandshakeReply)
        throw std::runtime_error("Socket.IO Handshake: reply too long");
    return reply;
}

}  // namespace

bool ParseServerEndpoint(const std::string& text, ServerEndpoint* out, std::string* error)
{
    ServerEndpoint endpoint;
    std::string rest = text;
    // The scheme is optional; without one, the endpoint keeps the default TLS setting of
    // ServerEndpoint. Scheme names are compared in lower case only, so "HTTPS" is refused as
    // unknown.
    const size_t scheme = rest.find("://");
    if (scheme != std::string::npos) {
        const std::string name = rest.substr(0, scheme);
        if (name == "wss" || name == "https")
            endpoint.tls = true;
        else if (name != "ws" && name != "http") {
            *error = "unknown scheme \"" + name + "\"";
            return false;
        }
        rest = rest.substr(scheme + 3);
    }
    // Drops just one trailing slash. A longer path stays in the text and is refused below, either
    // as a host containing '/' or as a port that is not all digits.
    if (!rest.empty() && rest.back() == '/')
        rest.pop_back();
    std::string port;
    // An IPv6 address has colons of its own, so it must be bracketed for the port to be told
    // apart. In "[::1]:80" the bracket closes at index 4, the host becomes "::1" without brackets,
    // and the port starts at index 6.
    if (!rest.empty() && rest.front() == '[') {
        const size_t close = rest.find(']');
        if (close == std::string::npos) {
            *error = "unclosed IPv6 address";
            return false;
        }
        endpoint.host = rest.substr(1, close - 1);
        if (close + 1 < rest.size()) {
            if (rest[close + 1] != ':') {
                *error = "text after the address";
                return false;
            }
            port = rest.substr(close + 2);
        }
    } else {
        // With no colon, rfind gives npos and substr takes the whole text as the host.
        const size_t colon = rest.rfind(':');
        endpoint.host = rest.substr(0, colon);
        if (colon != std::string::npos)
            port = rest.substr(colon + 1);
    }
    if (endpoint.host.empty() || endpoint.host.find_first_of("/?#@ \t\r\n") != std::string::npos) {
        *error = "no usable host in \"" + text + "\"";
        return false;
    }
    // An absent port and an empty one, as in "host:", both fall back to the default of the scheme.
    if (port.empty()) {
        endpoint.port = endpoint.tls ? 443 : 80;
    } else {
        // Non-digits, numbers of more than nine digits and a literal 0 all end up as 0 here, so
        // one test covers them together with values such as 70000, which would not fit the 16-bit
        // field.
        const unsigned number = AllDigits(port) ? ToUnsigned(port) : 0;
        if (number == 0 || number > 65535) {
            *error = "bad port \"" + port + "\"";
            return false;
        }
        endpoint.port = static_cast<uint16_t>(number);
    }
    *out = endpoint;
    return true;
}

// Splits "type:id:endpoint:data", where the last colon and the data may be missing. "5:::{}" gives
// type 5, id 0, an empty endpoint and data "{}"; "2::" gives type 2 with the rest empty. *out is
// written only on success.
bool ParseFrame(const std::string& payload, Frame* out)
{
    if (payload.size() < 2 || payload[0] < '0' || payload[0] > '8' || payload[1] != ':')
        return false;
    size_t at = 2;
    const size_t idEnd = payload.find(':', at);
    if (idEnd == std::string::npos)
        return false;
    const std::string id = payload.substr(at, idEnd - at);
    if (!AllDigits(id))
        return false;
    at = idEnd + 1;
    // Only the first colon after the id separates the endpoint from the data. Colons further on
    // belong to the data, which matters because JSON is full of them.
    const size_t endpointEnd = payload.find(':', at);
    Frame frame;
    frame.type = payload[0] - '0';
    frame.id = static_cast<int>(ToUnsigned(id));
    if (endpointEnd == std::string::npos) {
        frame.endpoint = payload.substr(at);
    } else {
        frame.endpoint = payload.substr(at, endpointEnd - at);
        frame.data = payload.substr(endpointEnd + 1);
    }
    *out = frame;
    return true;
}

// Splits "sid:heartbeat:disconnect:transports". For "abc:60:90:websocket" the colons are at 3, 6
// and 9, giving "abc", 60, 90 and "websocket". An npos from one search is carried through the next
// ones, so a single test of c catches any missing colon.
bool ParseHandshakeBody(const std::string& body, HandshakeReply* out)
{
    const size_t a = body.find(':');
    const size_t b = a == std::string::npos ? a : body.find(':', a + 1);
    const size_t c = b == std::string::npos ? b : body.find(':', b + 1);
    if (c == std::string::npos)
        return false;
    const std::string sid = body.substr(0, a);
    const std::string heartbeat = body.substr(a + 1, b - a - 1);
    const std::string disconnect = body.substr(b + 1, c - b - 1);
    // The id is later pasted into the websocket address by run_handshake, so characters that would
    // change the meaning of that address are refused. The cast matters because isalnum is
    // undefined for negative char values.
    for (char ch : sid)
        if (!std::isalnum(static_cast<unsigned char>(ch)) && ch != '_' && ch != '-')
            return false;
    if (!AllDigits(heartbeat) || !AllDigits(disconnect))
        return false;
    out->sessionId = sid;
    // An empty field passes the digit test and becomes 0. For the heartbeat this means that
    // start_heartbeats sends none.
    out->heartbeatTimeout = ToUnsigned(heartbeat);
    out->disconnectTimeout = ToUnsigned(disconnect);
    out->transports = body.substr(c + 1);
    return true;
}

// The websocket under a session, plain or over TLS.
class Transport {
public:
    // Hides which websocketpp configuration is in use, so that the session code above it is the
    // same for plain and TLS connections. Connect prepares the connection, and Run then blocks
    // while the network loop delivers events to the owner.
    virtual ~Transport() = default;
    virtual bool Connect(const std::string& address, std::string* error) = 0;
    virtual void Run() = 0;
    virtual void Stop() = 0;
    virtual bool Send(const std::string& text) = 0;
    virtual bool Close(uint16_t code, const std::string& reason) = 0;
    virtual bool IsOpen() = 0;
    // Calls back once after the delay, with true when the wait was cancelled.
    virtual void SetTimer(long milliseconds, std::function<void(bool)> callback) = 0;
    virtual void CancelTimer() = 0;
    virtual void AccessLog(const std::string& line) = 0;
    virtual void ErrorLog(const std::string& line) = 0;
};

// An access log on standard output and an error log on standard error, as
// the websocket endpoint keeps them, for a session without an endpoint.
class FrameLogs {
public:
    explicit FrameLogs(bool logging)
        : m_access(0xffffffff, websocketpp::log::channel_type_hint::access),
          m_error(0xffffffff, websocketpp::log::channel_type_hint::error)
    {
        // The constructor arguments allow every channel; what is really written is chosen here.
        // Everything is cleared first, so a session without logging writes nothing through this
        // object.
        m_access.clear_channels(websocketpp::log::alevel::all);
        m_error.clear_channels(websocketpp::log::elevel::all);
        if (logging) {
            m_access.set_channels(kAccessChannels);
            m_error.set_channels(websocketpp::log::elevel::all);
        }
    }
    void Access(const std::string& line) { m_access.write(websocketpp::log::alevel::app, line); }
    void Error(const std::string& line) { m_error.write(websocketpp::log::elevel::rerror, line); }

private:
    websocketpp::log::basic<websocketpp::concurrency::basic, websocketpp::log::alevel> m_access;
    websocketpp::log::basic<websocketpp::concurrency::basic, websocketpp::log::elevel> m_error;
};

namespace {

// Turns websocketpp callbacks into calls on the owning handler, all made from the thread inside
// Run. Other threads may call Send, Close and IsOpen, so m_lock guards the connection handle, the
// open flag and the timer.
template <class Config>
class WebSocketTransport : public Transport {
public:
    using Client = websocketpp::client<Config>;

    WebSocketTransport(socketio_client_handler* owner, bool logging, std::string host)
        : m_owner(owner), m_logging(logging), m_host(std::move(host))
    {
    }
    ~WebSocketTransport() override { m_client.stop(); }

    bool Connect(const std::string& address, std::string* error) override
    {
        m_client.clear_access_channels(websocketpp::log::alevel::all);
        m_client.clear_error_channels(websocketpp::log::elevel::all);
        if (m_logging) {
            m_client.set_access_channels(kAccessChannels);
            m_client.set_error_channels(websocketpp::log::elevel::all);
        }
        websocketpp::lib::error_code ec;
        m_client.init_asio(ec);
        if (ec) {
            *error = ec.message();
            return false;
        }
        // Has to come before get_connection: a TLS connection asks for its context while it is
        // being created, and creation fails when no TLS init handler is set.
        ConfigureTls();
        m_client.set_open_handler([this](websocketpp::connection_hdl hdl) {
            {
                // The inner scope releases the lock before the owner is told. on_open arms the
                // heartbeat through SetTimer, which takes the same non-recursive mutex and would
                // deadlock if it were still held.
                std::lock_guard<std::mutex> guard(m_lock);
                m_connection = hdl;
                m_open = true;
            }
            m_owner->on_open();
        });
        m_client.set_close_handler([this](websocketpp::connection_hdl) {
            {
                // The state is cleared before the owner hears of it, so IsOpen is already false
                // inside on_close. The lock is released first because on_close can reach
                // CancelTimer, which takes it too.
                std::lock_guard<std::mutex> guard(m_lock);
                m_open = false;
                m_connection.reset();
            }
            m_owner->on_close();
        });
        m_client.set_fail_handler([this](websocketpp::connection_hdl) {
            {
                std::lock_guard<std::mutex> guard(m_lock);
                m_open = false;
                m_connection.reset();
            }
            m_owner->on_fail();
        });
        // Binary messages are ignored; the frames handled here are text. No lock is held, so
        // parse_frame is free to answer with Send.
        m_client.set_message_handler([this](websocketpp::connection_hdl, typename Client::message_ptr message) {
            if (message->get_opcode() == websocketpp::frame::opcode::text)
                m_owner->parse_frame(message->get_payload());
        });
        typename Client::connection_ptr connection = m_client.get_connection(address, ec);
        if (ec) {
            *error = ec.message();
            return false;
        }
        // Only queues the attempt. Success of Connect means that the address was accepted; whether
        // the server was reached is known later, through the open or fail handler, once Run is
        // going.
        m_client.connect(connection);
        return true;
    }
    void Run() override
    {
        // An exception that leaves the loop ends it, but is printed here instead of passing out of
        // the thread that called Run.
        try {
            m_client.run();
        } catch (const std::exception& e) {
            std::cerr << "socket.io network loop ended: " << e.what() << std::endl;
        }
    }
    void Stop() override { m_client.stop(); }
    bool Send(const std::string& text) override
    {
        // Holding the lock keeps the close handler from resetting the handle during the call. True
        // means the message was queued for the network loop, not that the server has received it.
        std::lock_guard<std::mutex> guard(m_lock);
        if (!m_open)
            return false;
        websocketpp::lib::error_code ec;
        m_client.send(m_connection, text, websocketpp::frame::opcode::text, ec);
        return !ec;
    }
    bool Close(uint16_t code, const std::string& reason) override
    {
        // Starts the closing handshake and leaves m_open set; the close handler clears it when the
        // connection has really gone.
        std::lock_guard<std::mutex> guard(m_lock);
        if (!m_open)
            return false;
        websocketpp::lib::error_code ec;
        m_client.close(m_connection, code, reason, ec);
        return !ec;
    }
    bool IsOpen() override
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_open;
    }
    void SetTimer(long milliseconds, std::function<void(bool)> callback) override
    {
        // A non-zero error code, as given when the timer is cancelled, becomes true for the
        // callback. Only the latest timer is remembered, so CancelTimer reaches one wait at a
        // time.
        auto timer = m_client.set_timer(
            milliseconds, [callback](const websocketpp::lib::error_code& ec) { callback(static_cast<bool>(ec)); });
        std::lock_guard<std::mutex> guard(m_lock);
        m_timer = timer;
    }
    void CancelTimer() override
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_timer)
            m_timer->cancel();
    }
    void AccessLog(const std::string& line) override { m_client.get_alog().write(websocketpp::log::alevel::app, line); }
    void ErrorLog(const std::string& line) override
    {
        m_client.get_elog().write(websocketpp::log::elevel::rerror, line);
    }

private:
    void ConfigureTls();

    socketio_client_handler* m_owner;
    bool m_logging;
    std::string m_host;
    Client m_client;
    std::mutex m_lock;
    websocketpp::connection_hdl m_connection;
    bool m_open = false;
    typename Client::timer_ptr m_timer;
};

// Plain connections need no TLS set-up, but the member must exist because Connect calls it for
// both configurations.
template <>
void WebSocketTransport<websocketpp::config::asio_client>::ConfigureTls()
{
}

template <>
void WebSocketTransport<websocketpp::config::asio_tls_client>::ConfigureTls()
{
    // The handler captures a copy of the host and builds a context for that name whenever a
    // connection asks for one.
    const std::string host = m_host;
    m_client.set_tls_init_handler([host](websocketpp::connection_hdl) { return MakeTlsContext(host); });
}

}  // namespace

// The frame logs are created up front so that access_log and error_log have somewhere to write
// before start() makes a transport, or when only a send hook is used.
socketio_client_handler::socketio_client_handler(bool logging, LogFunction log,
                                                 IMySocketIOHandlerClientCallback* callback)
    : m_logging(logging),
      m_log(std::move(log)),
      m_callback(callback),
      m_frameLogs(new FrameLogs(logging)),
      m_cancel(std::make_shared<HandshakeCancel>())
{
}

// The transport's handlers point back at this object, so it is dropped while the other members
// still exist. The event table is emptied first, under its lock.
socketio_client_handler::~socketio_client_handler()
{
    if (m_transport && m_transport->IsOpen())
        m_transport->Close(1001, "Client Initiated Disconnect");
    {
        std::lock_guard<std::mutex> guard(m_tableLock);
        m_events.clear();
    }
    m_transport.reset();
    m_callback.Reset();
}

// Goes to the caller's log function and reports the handshake and connection state. Frame traffic
// goes through access_log and error_log instead, which write to the websocket's own logs.
void socketio_client_handler::log(const std::string& line)
{
    if (m_logging && m_log)
        m_log(line);
}

void socketio_client_handler::access_log(const std::string& line)
{
    if (!m_logging)
        return;
    if (m_transport)
        m_transport->AccessLog(line);
    else
        m_frameLogs->Access(line);
}

void socketio_client_handler::error_log(const std::string& line)
{
    if (!m_logging)
        return;
    if (m_transport)
        m_transport->ErrorLog(line);
    else
        m_frameLogs->Error(line);
}

// Asks the server for a session over HTTP and returns the websocket address to hand to start(). It
// also stores m_tls and m_reply, which start() and the heartbeats read, so it has to come first.
// Failures are reported by exceptions.
std::string socketio_client_handler::run_handshake(const std::string& address, const std::string& resource,
                                                   std::chrono::milliseconds timeout)
{
    log("Parsing websocket uri...");
    ServerEndpoint server;
    std::string error;
    if (!ParseServerEndpoint(address, &server, &error))
        throw std::runtime_error("Invalid address of the cooperative server: " + error);
    m_tls = server.tls;
    log("Connecting to Server...");
    std::ostringstream request;
    request << "POST " << resource << "/1/ HTTP/1.0\r\n"
            << "Host: " << server.host << "\r\n"
            << "Accept: */*\r\n"
            << "Connection: close\r\n\r\n";
    log("Sending Handshake Post Request...");
    const std::string reply = ExchangeHttp(server, request.str(), timeout, *m_cancel);

    const size_t lineEnd = reply.find("\r\n");
    const std::string statusLine = reply.substr(0, lineEnd);
    std::istringstream status(statusLine);
    std::string version;
    unsigned code = 0;
    // "HTTP/1.1 200 OK" gives the version, 200 and " OK" with its leading space, which is why the
    // log line adds no space of its own before the text. An unreadable code stays out of the
    // accepted values.
    status >> version >> code;
    std::string statusText;
    std::getline(status, statusText);
    log("Received Response:");
    log(version + " " + std::to_string(code) + statusText);
    const size_t headerEnd = reply.find("\r\n\r\n");
    // Tested before the header block is cut out, since both positions are used for arithmetic
    // below. The reply must have a status line starting with "HTTP/" and a blank line ending the
    // headers.
    if (lineEnd == std::string::npos || version.compare(0, 5, "HTTP/") != 0 || headerEnd == std::string::npos) {
        std::cerr << "Invalid HTTP protocol: " << version << std::endl;
        throw std::runtime_error("Socket.IO Handshake: Invalid HTTP protocol: " + version);
    }
    std::istringstream headers(reply.substr(lineEnd + 2, headerEnd - lineEnd - 2));
    for (std::string header; std::getline(headers, header);)
        log(header);
    if (code == 200) {
        log("Server accepted connection.");
    } else if (code == 401 || code == 503) {
        std::cerr << "Server rejected client connection" << std::endl;
        throw std::runtime_error("Socket.IO Handshake: Server rejected connection with code " + std::to_string(code));
    } else {
        std::cerr << "Server returned unknown status code: " << code << std::endl;
        throw std::runtime_error("Socket.IO Handshake: Server responded with unknown code " + std::to_string(code));
    }
    std::string body = reply.substr(headerEnd + 4);
    // Keeps the text before the first NUL byte. With none, find gives npos and the body stays
    // whole.
    body = body.substr(0, body.find('\0'));
    HandshakeReply parsed;
    if (ParseHandshakeBody(body, &parsed)) {
        if (parsed.transports.find("websocket") == std::string::npos) {
            std::cerr << "Server does not support websocket transport: " << parsed.transports << std::endl;
            throw std::runtime_error("Socket.IO Handshake: Server does not support websocket transport");
        }
        m_reply = parsed;
    }
    log("");
    log("Session ID: " + m_reply.sessionId);
    log("Heartbeat Timeout: " + std::to_string(m_reply.heartbeatTimeout));
    log("Disconnect Timeout: " + std::to_string(m_reply.disconnectTimeout));
    log("Allowed Transports: " + m_reply.transports);
    return std::string(server.tls ? "wss://" : "ws://") +
           (server.host.find(':') != std::string::npos ? "[" + server.host + "]" : server.host) + ":" +
           std::to_string(server.port) + resource + "/1/websocket/" + m_reply.sessionId;
}

// May be called from another thread while run_handshake is blocked. Stopping the loop makes
// run_for return, after which ExchangeHttp sees the flag and throws. With no handshake running,
// only the flag is left behind.
void socketio_client_handler::cancel_handshake()
{
    std::lock_guard<std::mutex> guard(m_cancel->lock);
    m_cancel->cancelled = true;
    if (m_cancel->running != nullptr)
        m_cancel->running->stop();
}

// Expects the address returned by run_handshake, scheme included. The transport type follows m_tls
// from that call, not the scheme in the text. The connection makes no progress until run() is
// called.
bool socketio_client_handler::start(const std::string& address, std::string* error)
{
    const std::string host = address.substr(address.find("://") + 3, std::string::npos);
    const std::string hostOnly = host.substr(0, host.find_first_of(":/"));
    if (m_tls)
        m_transport.reset(new WebSocketTransport<websocketpp::config::asio_tls_client>(this, m_logging, hostOnly));
    else
        m_transport.reset(new WebSocketTransport<websocketpp::config::asio_client>(this, m_logging, hostOnly));
    return m_transport->Connect(address, error);
}

// Blocks the calling thread until the network loop has no more work or stop() ends it. Without a
// transport it returns at once.
void socketio_client_handler::run()
{
    if (m_transport)
        m_transport->Run();
}

void socketio_client_handler::stop()
{
    if (m_transport)
        m_transport->Stop();
}

// A send hook, when set, takes the frame in place of the transport. shownAs is the text for the
// log, so a caller can keep a sensitive payload out of it; it is logged only after the frame was
// accepted.
bool socketio_client_handler::send_text(const std::string& text, const std::string& shownAs)
{
    if (m_sendHook) {
        m_sendHook(text);
    } else if (!m_transport || !m_transport->Send(text)) {
        std::cerr << "Error: No active session" << std::endl;
        return false;
    }
    access_log("Sent: " + shownAs);
    return true;
}

// Adds "name" to the caller's document and sends it as a type 5 frame with empty id and endpoint.
// Anything other than an object is replaced by an empty one. Use a document once: AddMember does
// not look for duplicates, so a second call would add a second "name".
bool socketio_client_handler::emit_event(const std::string& name, rapidjson::Document& document)
{
    if (!document.IsObject())
        document.SetObject();
    rapidjson::Value nameValue(name.c_str(), static_cast<rapidjson::SizeType>(name.size()), document.GetAllocator());
    document.AddMember("name", nameValue, document.GetAllocator());
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    document.Accept(writer);
    const std::string frame = std::string("5:::") + buffer.GetString();
    return send_text(frame, IsSecretEvent(name) ? name : frame);
}

// Wraps the text as the sole element of "args". For "disconnect-user" and an empty text the frame
// is 5:::{"args":[""],"name":"disconnect-user"}.
bool socketio_client_handler::emit_text_event(const std::string& name, const std::string& text)
{
    rapidjson::Document document;
    document.SetObject();
    rapidjson::Value args(rapidjson::kArrayType);
    args.PushBack(
        rapidjson::Value(text.c_str(), static_cast<rapidjson::SizeType>(text.size()), document.GetAllocator()),
        document.GetAllocator());
    document.AddMember("args", args, document.GetAllocator());
    return emit_event(name, document);
}

// The first binding of a name wins: emplace leaves an existing entry alone and the result is
// false.
bool socketio_client_handler::bind_event_handler(const std::string& name, EventFunction function)
{
    std::lock_guard<std::mutex> guard(m_tableLock);
    return m_events.emplace(name, std::move(function)).second;
}

bool socketio_client_handler::close_session()
{
    if (!m_transport || !m_transport->IsOpen()) {
        std::cerr << "Error: No active session" << std::endl;
        return false;
    }
    // Has to go out before the close, because nothing can be sent once the closing handshake has
    // begun. Its result is ignored, so the close is attempted either way.
    emit_text_event("disconnect-user", "");
    return m_transport->Close(1001, "");
}

// Called by the transport for each text message, on the network thread, so a slow handler holds up
// later frames and heartbeats. Only types 0, 2 and 5 cause an action; the others are just logged.
void socketio_client_handler::parse_frame(const std::string& payload)
{
    Frame frame;
    if (!ParseFrame(payload, &frame)) {
        error_log("Non-Socket.IO message: " + payload);
        return;
    }
    switch (frame.type) {
    case 0:
        access_log("Received message type 0 (Disconnect)");
        close_session();
        break;
    case 1:
        access_log("Received Message type 1 (Connect): " + payload);
        break;
    case 2:
        access_log("Received Message type 2 (Heartbeat)");
        // Answers the server's heartbeat at once, independently of the timer that sends our own.
        send_text("2::", "2::");
        break;
    case 3:
        access_log("Received Message type 3 (Message): " + payload);
        access_log("Received message (" + std::to_string(frame.id) + ") " + frame.data);
        break;
    case 4: {
        access_log("Received Message type 4 (JSON Message): " + payload);
        rapidjson::Document document;
        ParseData(frame.data, &document);
        if (document.HasParseError())
            error_log("JSON Parse Error: " + frame.data);
        else
            access_log("Received JSON Data (" + std::to_string(frame.id) + ")");
        break;
    }
    case 5: {
        access_log("Received Message type 5 (Event): " + payload);
        rapidjson::Document document;
        ParseData(frame.data, &document);
        if (document.HasParseError()) {
            error_log("JSON Parse Error: " + frame.data);
            break;
        }
        // The checks go from outside in: HasMember may be asked only of an object, and GetString
        // needs a string value.
        if (!document.IsObject() || !document.HasMember("name") || !document["name"].IsString()) {
            error_log("Invalid socket.IO Event");
            break;
        }
        // Stands in when the event has no "args", so handlers get a null value instead of a
        // missing one and must check the type themselves. Real args live inside the local
        // document, so a handler must not keep references to them after it returns.
        static const rapidjson::Value kNull;
        const rapidjson::Value& args = document.HasMember("args") ? document["args"] : kNull;
        dispatch(frame.id, document["name"].GetString(), args);
        break;
    }
    case 6:
        access_log("Received Message type 6 (ACK)");
        access_log("Received ACK: " + frame.data);
        break;
    case 7: {
        access_log("Received Message type 7 (Error): " + payload);
        // Splits at the first '+': "1+0" gives reason "1" and advice "0". Without a '+', both show
        // the whole text.
        const size_t plus = frame.data.find('+');
        const std::string reason = plus == std::string::npos ? frame.data : frame.data.substr(0, plus);
        const std::string advice = plus == std::string::npos ? frame.data : frame.data.substr(plus + 1);
        access_log("Received Error: " + reason + " Advice: " + advice);
        break;
    }
    case 8:
        access_log("Received Message type 8 (Noop)");
        break;
    default:
        error_log("Invalid Socket.IO message type: " + std::to_string(frame.type));
    }
}

void socketio_client_handler::dispatch(int id, const std::string& name, const rapidjson::Value& args)
{
    access_log("Received event (" + std::to_string(id) + ") ");
    // The function is copied under the lock and called after it is released. A handler can
    // therefore bind further events without deadlocking, and its copy stays valid if the table
    // changes meanwhile.
    EventFunction function;
    {
        std::lock_guard<std::mutex> guard(m_tableLock);
        auto found = m_events.find(name);
        if (found != m_events.end())
            function = found->second;
    }
    if (!function) {
        error_log("No bound event with name: " + name);
        return;
    }
    // Whatever a handler meets, the network loop goes on with the next frame.
    try {
        function(args);
    } catch (const std::exception& e) {
        std::cerr << "socket.io event \"" << name << "\" dropped: " << e.what() << std::endl;
    }
}

void socketio_client_handler::on_open()
{
    start_heartbeats();
    m_connected = true;
    log("Connected");
}

void socketio_client_handler::on_close()
{
    // The heartbeat is stopped first so that its pending timer does not keep the network loop
    // busy. The callback comes last, when m_connected already reads false.
    stop_heartbeats();
    m_connected = false;
    log("Client Disconnected.");
    if (m_callback)
        m_callback->OnConnectionClosed();
}

// Reached when the connection could not be established. It leaves m_callback alone:
// OnConnectionClosed is raised from on_close only.
void socketio_client_handler::on_fail()
{
    stop_heartbeats();
    m_connected = false;
    log("Connection failed.");
}

void socketio_client_handler::start_heartbeats()
{
    // A timeout of 0 means no heartbeats. The exchange lets just the first caller through, so a
    // second call cannot start a parallel chain of timers.
    if (m_reply.heartbeatTimeout == 0 || m_heartbeats.exchange(true))
        return;
    arm_heartbeat();
    access_log("Sending heartbeats. Timeout: " + std::to_string(m_reply.heartbeatTimeout));
}

void socketio_client_handler::arm_heartbeat()
{
    if (!m_transport)
        return;
    // The reply gives seconds and the timer takes milliseconds: 15 becomes 15000. The timer fires
    // once, so the callback arms the next one, even when the send did not succeed; the first
    // heartbeat goes out a full interval after opening.
    m_transport->SetTimer(static_cast<long>(m_reply.heartbeatTimeout) * 1000, [this](bool cancelled) {
        // A cancelled wait is not re-armed, so that the loop can run out of
        // work once the connection has gone.
        if (cancelled || !m_heartbeats)
            return;
        if (m_transport->IsOpen() && send_text("2::", "2::"))
            access_log("Sent Heartbeat");
        arm_heartbeat();
    });
}

void socketio_client_handler::stop_heartbeats()
{
    // The flag is cleared before the timer is cancelled. A callback that was already due reports
    // no cancellation, but it then finds the flag false and does not re-arm. Calling this when no
    // heartbeats run does nothing.
    if (!m_heartbeats.exchange(false))
        return;
    if (m_transport)
        m_transport->CancelTimer();
    access_log("Stopped sending heartbeats.");
}

}  // namespace socketio
