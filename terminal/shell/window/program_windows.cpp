/*
 * Finds another program's window on the X display by its WM_CLASS and brings it to the front. The
 * search goes through the root's children and, where one does not match, through that window's own
 * children. The first match is restacked directly and the window manager is also asked to activate
 * it, so it works with or without one. Each query waits for its reply, and a missing reply counts
 * as no match.
 */
#include "terminal/shell/window/program_windows.h"

#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QWindow>
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace pos::shell {

namespace {

// Ignores letter case. The casts are needed because tolower is undefined for negative char values.
bool same_name(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// WM_CLASS holds the instance name and the class name, each ended by a NUL.
bool of_program(xcb_connection_t* c, xcb_window_t w, std::string_view program) {
    // The 256 counts 32-bit units, so up to 1024 bytes of the property are read.
    xcb_get_property_reply_t* p =
        xcb_get_property_reply(c, xcb_get_property(c, 0, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 256), nullptr);
    if (!p) return false;
    const char* text = static_cast<const char*>(xcb_get_property_value(p));
    const int length = xcb_get_property_value_length(p);
    bool found = false;
    for (int at = 0; at < length && !found;) {
        // The search for the NUL is bounded by the bytes left, since the property's data need not
        // end with one. For "ab", NUL, "CD", NUL the names start at 0 and 3, and the loop ends at
        // 6.
        const std::size_t n = strnlen(text + at, static_cast<std::size_t>(length - at));
        found = same_name(std::string_view(text + at, n), program);
        at += static_cast<int>(n) + 1;
    }
    // xcb replies are allocated with malloc and belong to the caller.
    std::free(p);
    return found;
}

// Returns a copy, so the reply can be freed here; a failed query, as for a window that has just
// gone, gives an empty list.
std::vector<xcb_window_t> children_of(xcb_connection_t* c, xcb_window_t w) {
    std::vector<xcb_window_t> out;
    if (xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, w), nullptr)) {
        const xcb_window_t* children = xcb_query_tree_children(tree);
        out.assign(children, children + xcb_query_tree_children_length(tree));
        std::free(tree);
    }
    return out;
}

bool shown(xcb_connection_t* c, xcb_window_t w) {
    xcb_get_window_attributes_reply_t* a = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr);
    // Viewable means that the window and all its ancestors are mapped; a mapped window inside an
    // unmapped one does not count.
    const bool viewable = a && a->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(a);
    return viewable;
}

// The 0 makes the server create the atom if it does not exist yet; without a reply the result is
// XCB_ATOM_NONE.
xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* r =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = r ? r->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    std::free(r);
    return a;
}

}  // namespace

bool raise_shown_program_window(std::string_view program) {
    // The interface is null when Qt does not run on X11, and the function then gives up before any
    // xcb call.
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c) return false;
    std::set<xcb_window_t> own;
    // winId() would create a native window for a QWindow that has none, so the handle is checked
    // first.
    for (QWindow* w : QGuiApplication::allWindows())
        if (w->handle()) own.insert(static_cast<xcb_window_t>(w->winId()));
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    // The display's top windows are the programs' own, or, under a window manager, the frames
    // it puts them in: the program's window is then the frame's child.
    for (xcb_window_t top : children_of(c, screen->root)) {
        // This program's own windows are skipped, so it cannot find itself when it carries the
        // name sought.
        if (own.count(top) || !shown(c, top)) continue;
        xcb_window_t client = XCB_WINDOW_NONE;
        if (of_program(c, top, program)) {
            client = top;
        } else {
            // The loop does not stop at a match, so the last matching child is taken.
            for (xcb_window_t child : children_of(c, top))
                if (of_program(c, child, program)) client = child;
        }
        if (client == XCB_WINDOW_NONE) continue;
        const std::uint32_t above = XCB_STACK_MODE_ABOVE;
        // Stacking order holds among siblings, so the root's child is raised, not the client
        // inside a frame.
        xcb_configure_window(c, top, XCB_CONFIG_WINDOW_STACK_MODE, &above);
        // A window manager stacks the windows itself: it is asked to bring the window up.
        xcb_client_message_event_t ask{};
        ask.response_type = XCB_CLIENT_MESSAGE;
        ask.format = 32;
        // The request names the program's own window, since the window manager knows its clients
        // by that and not by the frame.
        ask.window = client;
        ask.type = atom(c, "_NET_ACTIVE_WINDOW");
        ask.data.data32[0] = 2;  // asked for by the user's action
        // Sent to the root with the substructure masks, which is how a window manager receives
        // such requests.
        xcb_send_event(c, 0, screen->root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&ask));
        // xcb buffers requests; without the flush both could stay unsent after the return.
        xcb_flush(c);
        return true;
    }
    return false;
}

}  // namespace pos::shell
