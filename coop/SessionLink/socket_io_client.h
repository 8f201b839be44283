// One socket.io 0.9 session over a websocket: the HTTP handshake, the frames
// of the protocol, heartbeats, event dispatch by name and the sending of
// events. The websocket library stays inside socket_io_client.cpp.
#pragma once

#include <qvl/helpers/Ref.h>
#include <qvl/interfaces/IObject.h>
#include <rapidjson/document.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace socketio {

// Where the server is: "host:port" speaks plain ws:// and http://; a leading
// "wss://" or "https://" asks for TLS on both, "ws://" or "http://" for
// neither. The port defaults to 443 with TLS and to 80 without.
struct ServerEndpoint {
    bool tls = false;
    std::string host;
    uint16_t port = 0;
};
bool ParseServerEndpoint(const std::string& text, ServerEndpoint* out, std::string* error);

// One received frame: type, message id (0 when empty), endpoint and data.
struct Frame {
    int type = -1;
    int id = 0;
    std::string endpoint;
    std::string data;
};
// The frame form "type:id:endpoint[:]data" with a type 0 to 8 and a decimal
// (or empty) id; false for any other text.
bool ParseFrame(const std::string& payload, Frame* out);

// The four fields of a handshake body "sid:heartbeat:disconnect:transports";
// false when the body has another form.
struct HandshakeReply {
    std::string sessionId;
    unsigned heartbeatTimeout = 0;
    unsigned disconnectTimeout = 0;
    std::string transports;
};
bool ParseHandshakeBody(const std::string& body, HandshakeReply* out);

// Told once when an open connection has closed.
struct IMySocketIOHandlerClientCallback : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.cooplib.IMySocketIOHandlerClientCallback/1.0")
    virtual void OnConnectionClosed() = 0;

protected:
    ~IMySocketIOHandlerClientCallback() = default;
};

class Transport;
class FrameLogs;
struct HandshakeCancel;

class socketio_client_handler {
public:
    using EventFunction = std::function<void(const rapidjson::Value& args)>;
    using LogFunction = std::function<void(const std::string& line)>;
    // Receives every text handed to the connection; for tests without one.
    using SendHook = std::function<void(const std::string& text)>;

    // The lines of the handshake and of the connection's notifications go
    // to log; those about sent and received frames to the websocket's access
    // and error logs (standard output and standard error).
    socketio_client_handler(bool logging, LogFunction log, IMySocketIOHandlerClientCallback* callback);
    ~socketio_client_handler();
    socketio_client_handler(const socketio_client_handler&) = delete;
    socketio_client_handler& operator=(const socketio_client_handler&) = delete;

    // The HTTP handshake with the server at the address ("host:port", or
    // with a scheme, as ParseServerEndpoint reads it) on the calling thread,
    // bounded by the timeout; the whole reply is read. Returns the websocket
    // address of the session; throws std::runtime_error on every failure, an
    // address that cannot be read included.
    std::string run_handshake(const std::string& server, const std::string& resource,
                              std::chrono::milliseconds timeout);
    // Gives the handshake up from another thread: one in progress throws at
    // once, a later one before it starts.
    void cancel_handshake();
    // Makes the websocket endpoint and asks it for a connection to the
    // address; the connection proceeds in run().
    bool start(const std::string& address, std::string* error);
    // Runs the endpoint's loop until it is stopped or has no work left.
    void run();
    // Tells the loop to end at once.
    void stop();

    // Adds "name" to the document's root object and sends the event frame.
    // False when no open connection took the text.
    bool emit_event(const std::string& name, rapidjson::Document& document);
    bool emit_text_event(const std::string& name, const std::string& text);
    bool bind_event_handler(const std::string& name, EventFunction function);
    // Sends the goodbye and closes the websocket; false, saying so, when no
    // session is open.
    bool close_session();

    bool connected() const { return m_connected.load(); }
    const HandshakeReply& handshake() const { return m_reply; }

    // Frame handling; public so that received text can be fed without a
    // connection.
    void parse_frame(const std::string& payload);
    void set_send_hook(SendHook hook) { m_sendHook = std::move(hook); }

    // Notifications of the transport, on the network thread.
    void on_open();
    void on_close();
    void on_fail();

private:
    bool send_text(const std::string& text, const std::string& shownAs);
    void log(const std::string& line);
    void access_log(const std::string& line);
    void error_log(const std::string& line);
    void dispatch(int id, const std::string& name, const rapidjson::Value& args);
    void start_heartbeats();
    void stop_heartbeats();
    void arm_heartbeat();

    bool m_logging;
    LogFunction m_log;
    qvl::Ref<IMySocketIOHandlerClientCallback> m_callback;
    HandshakeReply m_reply;
    bool m_tls = false;
    std::atomic<bool> m_connected{false};
    std::atomic<bool> m_heartbeats{false};
    std::mutex m_tableLock;
    std::map<std::string, EventFunction> m_events;
    std::unique_ptr<Transport> m_transport;
    // The access and error logs while no websocket endpoint has them.
    std::unique_ptr<FrameLogs> m_frameLogs;
    std::shared_ptr<HandshakeCancel> m_cancel;
    SendHook m_sendHook;
};

}  // namespace socketio
