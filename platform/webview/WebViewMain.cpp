// The web view program: one browser view that the client drives over the
// socket handed to it as its first argument (a descriptor number). It shows
// the view over a rectangle of the client's window (an X11 child of it when
// the client names its native window), navigates as told, and before every
// navigation asks the client and waits for its answer while the view goes
// on running. It ends when the client closes the socket or goes away, so a
// page can never outlive or take down the client.
//
// WebKitGTK has no way to give a navigation a request body, so a navigation
// with post data is sent here with the same network library, without
// following redirects (a redirect becomes a new navigation that the client is
// asked about), and its answer is shown under the address it came from.

#include "platform/WebViewProtocol.h"

#include <gdk/gdkx.h>
#include <glib-unix.h>
#include <gtk/gtk.h>
#include <libsoup/soup.h>
#include <webkit2/webkit2.h>
#include <X11/Xlib.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

// GTK, WebKit and the libraries under them keep allocations for the life of
// the process; they are not this program's to free. Named here rather than
// switching the leak check off, since a test run may switch it on.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libglib-2.0.so\nleak:libgobject-2.0.so\nleak:libgio-2.0.so\nleak:libgtk-3.so\nleak:libgdk-3.so\n"
         "leak:libwebkit2gtk-4.1.so\nleak:libjavascriptcoregtk-4.1.so\nleak:libsoup-3.0.so\nleak:libsoup-2.4.so\n"
         "leak:libfontconfig.so\nleak:libdbus-1.so\nleak:libpango\nleak:libcairo\nleak:libharfbuzz\n";
}

namespace {

using platform::webview::Frame;
using platform::webview::FrameReader;
using platform::webview::FrameReceiver;
using platform::webview::FrameWriter;
using platform::webview::Kind;

struct PostJob {
    std::string address;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
};

// A navigation waiting for the client's answer: one of WebKit's own, or a
// navigation with post data that this program sends itself.
using Pending = std::variant<WebKitPolicyDecision*, PostJob>;

struct ViewProcess {
    int fd = -1;
    FrameReceiver receiver;
    GtkWidget* window = nullptr;
    WebKitWebView* view = nullptr;
    unsigned long parent = 0; // the client's native window, 0 for none
    std::uint32_t nextSerial = 1;
    std::map<std::uint32_t, Pending> pending;
    // The answer of a post navigation, being shown under its own address:
    // the client has already allowed that address.
    std::string substitute;
    SoupSession* session = nullptr;
    // The post being sent; a later navigation of the client cancels it, so
    // that its answer cannot replace the later page.
    GCancellable* post = nullptr;
};

void Send(ViewProcess& process, FrameWriter frame)
{
    if (!platform::webview::SendFrame(process.fd, frame)) gtk_main_quit();
}

// Only web pages are shown: the scheme as the URI rules read it (case,
// leading spaces and controls as the engine takes them) is http or https.
bool IsWebScheme(const char* address)
{
    // Lower-cased and interned: nothing to free.
    const char* scheme = g_uri_peek_scheme(address);
    return scheme != nullptr && (std::strcmp(scheme, "http") == 0 || std::strcmp(scheme, "https") == 0);
}

// "Name: value" lines separated by CR LF or LF. A line without a name, or
// whose name or value could break the request apart, is left out.
std::vector<std::pair<std::string, std::string>> ParseHeaders(const std::string& text)
{
    std::vector<std::pair<std::string, std::string>> headers;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::size_t colon = line.find(':');
        if (colon == 0 || colon == std::string::npos) continue;
        std::string name = line.substr(0, colon);
        std::string value = line.substr(colon + 1);
        if (name.find_first_of(" \t\r") != std::string::npos || value.find('\r') != std::string::npos) continue;
        value.erase(0, value.find_first_not_of(" \t"));
        headers.emplace_back(std::move(name), std::move(value));
    }
    return headers;
}

// byPlayer: the navigation comes of the player's own input in the page (a
// click), not of its script alone.
void Ask(ViewProcess& process, const std::string& address, Pending pending, bool byPlayer = false)
{
    const std::uint32_t serial = process.nextSerial++;
    process.pending.emplace(serial, std::move(pending));
    Send(process, std::move(FrameWriter(Kind::AskNavigate).Number(serial).Bytes(address).Number(byPlayer ? 1 : 0)));
}

gboolean OnDecidePolicy(WebKitWebView* view, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                        gpointer data)
{
    auto& process = *static_cast<ViewProcess*>(data);
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const std::string address = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
        // No second window: the page opens in this view, asked about as usual.
        webkit_policy_decision_ignore(decision);
        webkit_web_view_load_uri(view, address.c_str());
        return TRUE;
    }
    if (!process.substitute.empty() && address == process.substitute) {
        process.substitute.clear();
        webkit_policy_decision_use(decision);
        return TRUE;
    }
    g_object_ref(decision);
    Ask(process, address, decision, webkit_navigation_action_is_user_gesture(action));
    return TRUE;
}

void OnLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer data)
{
    if (event != WEBKIT_LOAD_FINISHED) return;
    const char* address = webkit_web_view_get_uri(view);
    Send(*static_cast<ViewProcess*>(data), std::move(FrameWriter(Kind::Loaded).Bytes(address ? address : "")));
}

gboolean OnLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar* address, GError*, gpointer data)
{
    Send(*static_cast<ViewProcess*>(data), std::move(FrameWriter(Kind::LoadFailed).Bytes(address ? address : "")));
    return FALSE;
}

void OnPostAnswered(GObject* source, GAsyncResult* result, gpointer data)
{
    auto* process = static_cast<ViewProcess*>(g_object_get_data(source, "qomi-process"));
    std::unique_ptr<std::string> address(static_cast<std::string*>(data));
    SoupMessage* message = soup_session_get_async_result_message(SOUP_SESSION(source), result);
    GError* error = nullptr;
    GBytes* body = soup_session_send_and_read_finish(SOUP_SESSION(source), result, &error);
    if (body == nullptr) {
        const bool cancelled = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
        g_error_free(error);
        if (!cancelled) Send(*process, std::move(FrameWriter(Kind::LoadFailed).Bytes(*address)));
        return;
    }
    SoupMessageHeaders* headers = soup_message_get_response_headers(message);
    const char* location = soup_message_headers_get_one(headers, "Location");
    if (SOUP_STATUS_IS_REDIRECTION(soup_message_get_status(message)) && location != nullptr) {
        gchar* target = g_uri_resolve_relative(address->c_str(), location, G_URI_FLAGS_NONE, nullptr);
        // A post answered with a redirect elsewhere than the web (a local
        // file) goes no further.
        if (target != nullptr && IsWebScheme(target))
            webkit_web_view_load_uri(process->view, target);
        else
            Send(*process, std::move(FrameWriter(Kind::LoadFailed).Bytes(target != nullptr ? target : location)));
        g_free(target);
        g_bytes_unref(body);
        return;
    }
    GHashTable* parameters = nullptr;
    const char* type = soup_message_headers_get_content_type(headers, &parameters);
    const char* charset = parameters ? static_cast<const char*>(g_hash_table_lookup(parameters, "charset")) : nullptr;
    process->substitute = *address;
    webkit_web_view_load_bytes(process->view, body, type ? type : "text/html", charset, address->c_str());
    if (parameters) g_hash_table_destroy(parameters);
    g_bytes_unref(body);
}

// The address in the engine's own writing (its URL rules: backslashes,
// case, default ports, percent-encoding), empty when it reads none.
std::string EngineAddress(const std::string& address)
{
    WebKitURIRequest* request = webkit_uri_request_new(address.c_str());
    const char* parsed = webkit_uri_request_get_uri(request);
    std::string text = parsed != nullptr ? parsed : "";
    g_object_unref(request);
    return text;
}

void CancelPost(ViewProcess& process)
{
    if (process.post == nullptr) return;
    g_cancellable_cancel(process.post);
    g_object_unref(process.post);
    process.post = nullptr;
}

void SendPost(ViewProcess& process, const PostJob& job)
{
    CancelPost(process);
    SoupMessage* message = soup_message_new("POST", job.address.c_str());
    if (message == nullptr) {
        Send(process, std::move(FrameWriter(Kind::LoadFailed).Bytes(job.address)));
        return;
    }
    soup_message_add_flags(message, SOUP_MESSAGE_NO_REDIRECT);
    std::string contentType = "application/x-www-form-urlencoded";
    SoupMessageHeaders* headers = soup_message_get_request_headers(message);
    for (const auto& [name, value] : job.headers) {
        if (g_ascii_strcasecmp(name.c_str(), "Content-Type") == 0)
            contentType = value;
        else
            soup_message_headers_append(headers, name.c_str(), value.c_str());
    }
    GBytes* body = g_bytes_new(job.body.data(), job.body.size());
    soup_message_set_request_body_from_bytes(message, contentType.c_str(), body);
    g_bytes_unref(body);
    process.post = g_cancellable_new();
    soup_session_send_and_read_async(process.session, message, G_PRIORITY_DEFAULT, process.post, OnPostAnswered,
                                     new std::string(job.address));
    g_object_unref(message);
}

void Decide(ViewProcess& process, std::uint32_t serial, bool allow)
{
    const auto found = process.pending.find(serial);
    if (found == process.pending.end()) return;
    Pending pending = std::move(found->second);
    process.pending.erase(found);
    if (auto* decision = std::get_if<WebKitPolicyDecision*>(&pending)) {
        if (allow)
            webkit_policy_decision_use(*decision);
        else
            webkit_policy_decision_ignore(*decision);
        g_object_unref(*decision);
    } else if (allow) {
        SendPost(process, std::get<PostJob>(pending));
    }
}

// The engine takes an address given as text for Latin-1, not UTF-8: bytes
// past ASCII go percent-encoded, which the URL rules read as UTF-8 (host and
// path alike), as the client's filter reads them.
std::string AsciiAddress(const std::string& utf8)
{
    static const char* const digits = "0123456789ABCDEF";
    std::string ascii;
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            ascii += c;
        } else {
            ascii += '%';
            ascii += digits[byte >> 4];
            ascii += digits[byte & 15];
        }
    }
    return ascii;
}

void Navigate(ViewProcess& process, const std::string& utf8Address, const std::string& headerText, bool hasPost,
              const std::string& post)
{
    CancelPost(process);
    const std::string address = AsciiAddress(utf8Address);
    if (!IsWebScheme(address.c_str())) {
        // The client sends web addresses only; anything else is refused here too.
        Send(process, std::move(FrameWriter(Kind::LoadFailed).Bytes(address)));
        return;
    }
    auto headers = ParseHeaders(headerText);
    if (hasPost) {
        // The network library reads some addresses otherwise than the
        // engine ("http://a\\@b/" goes to b for it, to a for the engine and
        // the client): the client is asked about, and the post goes to, the
        // address as the engine reads it, which both read alike.
        const std::string parsed = EngineAddress(address);
        Ask(process, parsed, PostJob{parsed, std::move(headers), post});
        return;
    }
    WebKitURIRequest* request = webkit_uri_request_new(address.c_str());
    if (SoupMessageHeaders* extra = webkit_uri_request_get_http_headers(request)) {
        for (const auto& [name, value] : headers) soup_message_headers_append(extra, name.c_str(), value.c_str());
    }
    webkit_web_view_load_request(process.view, request);
    g_object_unref(request);
}

// Clicks every link and area of the page (document order) whose inner text
// is `text`. The text reaches the script as an argument, in a script world
// of this program's own beside the page's: the page can neither read it as
// script nor see this script's names.
void ClickLinks(ViewProcess& process, const std::string& text)
{
    static const char kScript[] = "for (const link of Array.from(document.links)) {"
                                  "  if (link.innerText === text) link.click();"
                                  "}";
    // A link without text is never clicked. The argument must be UTF-8
    // without a zero byte; anything else matches no link.
    if (text.empty() || !g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) return;
    GVariantBuilder arguments;
    g_variant_builder_init(&arguments, G_VARIANT_TYPE_VARDICT);
    g_variant_builder_add(&arguments, "{sv}", "text", g_variant_new_string(text.c_str()));
    webkit_web_view_call_async_javascript_function(process.view, kScript, -1, g_variant_builder_end(&arguments),
                                                   "qomi-click", nullptr, nullptr, nullptr, nullptr);
}

void Place(ViewProcess& process, int x, int y, int width, int height)
{
    gtk_window_resize(GTK_WINDOW(process.window), std::max(width, 1), std::max(height, 1));
    if (process.parent == 0) {
        gtk_window_move(GTK_WINDOW(process.window), x, y);
        return;
    }
    // Inside the client's window GTK no longer knows where the window is;
    // the position is relative to that window.
    GdkWindow* own = gtk_widget_get_window(process.window);
    XMoveResizeWindow(GDK_WINDOW_XDISPLAY(own), GDK_WINDOW_XID(own), x, y, std::max(width, 1), std::max(height, 1));
}

void Create(ViewProcess& process, int x, int y, int width, int height, unsigned long parent, double zoom)
{
    if (process.window != nullptr) return;
    process.window = gtk_window_new(GTK_WINDOW_POPUP);
    gtk_window_set_default_size(GTK_WINDOW(process.window), std::max(width, 1), std::max(height, 1));
    gtk_window_move(GTK_WINDOW(process.window), x, y);
    WebKitSettings* settings = webkit_settings_new();
    // A screen without GL (a virtual one) shows nothing with compositing.
    webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    process.view = WEBKIT_WEB_VIEW(webkit_web_view_new_with_settings(settings));
    g_object_unref(settings);
    webkit_web_view_set_zoom_level(process.view, zoom);
    gtk_container_add(GTK_CONTAINER(process.window), GTK_WIDGET(process.view));
    g_signal_connect(process.view, "decide-policy", G_CALLBACK(OnDecidePolicy), &process);
    g_signal_connect(process.view, "load-changed", G_CALLBACK(OnLoadChanged), &process);
    g_signal_connect(process.view, "load-failed", G_CALLBACK(OnLoadFailed), &process);
    gtk_widget_realize(process.window);
    if (parent != 0) {
        process.parent = parent;
        GdkWindow* own = gtk_widget_get_window(process.window);
        XReparentWindow(GDK_WINDOW_XDISPLAY(own), GDK_WINDOW_XID(own), parent, x, y);
        XSync(GDK_WINDOW_XDISPLAY(own), False);
    }
}

void Handle(ViewProcess& process, const Frame& frame)
{
    FrameReader reader(frame.body);
    if (frame.kind != Kind::Create && process.window == nullptr) return;
    switch (frame.kind) {
    case Kind::Create: {
        const auto x = reader.Number(), y = reader.Number(), w = reader.Number(), h = reader.Number();
        const auto parent = reader.Number(), zoom = reader.Number();
        // The client's windows scale by whole percents from 100 to 400.
        if (zoom && *zoom >= 100 && *zoom <= 400)
            Create(process, static_cast<std::int32_t>(*x), static_cast<std::int32_t>(*y),
                   static_cast<std::int32_t>(*w), static_cast<std::int32_t>(*h), *parent, *zoom / 100.0);
        break;
    }
    case Kind::Navigate: {
        const auto address = reader.Bytes(), headers = reader.Bytes();
        const auto hasPost = reader.Number();
        const auto post = reader.Bytes();
        if (post) Navigate(process, *address, *headers, *hasPost != 0, *post);
        break;
    }
    case Kind::Show: gtk_widget_show_all(process.window); break;
    case Kind::Hide: gtk_widget_hide(process.window); break;
    case Kind::Move: {
        const auto x = reader.Number(), y = reader.Number(), w = reader.Number(), h = reader.Number();
        if (h)
            Place(process, static_cast<std::int32_t>(*x), static_cast<std::int32_t>(*y),
                  static_cast<std::int32_t>(*w), static_cast<std::int32_t>(*h));
        break;
    }
    case Kind::ClickLinks: {
        const auto text = reader.Bytes();
        if (text) ClickLinks(process, *text);
        break;
    }
    case Kind::Decide: {
        const auto serial = reader.Number(), allow = reader.Number();
        if (allow) Decide(process, *serial, *allow != 0);
        break;
    }
    default: break; // an unknown kind from a newer client: nothing to do
    }
}

gboolean OnSocket(gint fd, GIOCondition, gpointer data)
{
    auto& process = *static_cast<ViewProcess*>(data);
    std::uint8_t buffer[65536];
    ssize_t n;
    do {
        n = read(fd, buffer, sizeof buffer);
    } while (n < 0 && errno == EINTR);
    if (n <= 0 || !process.receiver.Feed(buffer, static_cast<std::size_t>(n))) {
        gtk_main_quit(); // the client is gone or speaks nonsense
        return G_SOURCE_REMOVE;
    }
    while (auto frame = process.receiver.Next()) Handle(process, *frame);
    return G_SOURCE_CONTINUE;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) return 2;
    char* end = nullptr;
    const long fd = std::strtol(argv[1], &end, 10);
    if (*end != '\0' || fd < 0 || fd > 65535) return 2;
    // The processes the browser starts keep none of the client's socket: it
    // ends with this program.
    fcntl(static_cast<int>(fd), F_SETFD, FD_CLOEXEC);
    gdk_set_allowed_backends("x11");
    // The client gives every place and size in the screen's own pixels and
    // the page's zoom itself: GTK must not scale the window again.
    setenv("GDK_SCALE", "1", 1);
    if (!gtk_init_check(nullptr, nullptr)) return 3;
    // Nor may the desktop's font resolution (Xft.dpi) enlarge the page's
    // text: the client's zoom is the whole of the page's scale.
    g_object_set(gtk_settings_get_default(), "gtk-xft-dpi", 96 * 1024, nullptr);
    ViewProcess process;
    process.fd = static_cast<int>(fd);
    process.session = soup_session_new();
    g_object_set_data(G_OBJECT(process.session), "qomi-process", &process);
    g_unix_fd_add(process.fd, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR), OnSocket, &process);
    gtk_main();
    for (auto& [serial, pending] : process.pending) {
        if (auto* decision = std::get_if<WebKitPolicyDecision*>(&pending)) {
            webkit_policy_decision_ignore(*decision);
            g_object_unref(*decision);
        }
    }
    CancelPost(process);
    if (process.window != nullptr) gtk_widget_destroy(process.window);
    g_object_unref(process.session);
    return 0;
}
