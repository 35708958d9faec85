/*
 * Moves a placement record to or from an archive; one list of fields serves both directions, so
 * storing and loading cannot drift apart.
 */
#include "terminal/shell/window/model/window_placement.h"

namespace pos::shell {

namespace {

void field(shared::Archive& ar, std::uint32_t& v) {
    if (ar.is_storing()) {
        ar << v;
    } else {
        ar >> v;
    }
}

void field(shared::Archive& ar, std::int32_t& v) {
    if (ar.is_storing()) {
        ar << v;
    } else {
        ar >> v;
    }
}

}  // namespace

// The order of these calls is the archive's layout. The length is loaded like any other field and
// not compared with kLength.
void serialize_placement(shared::Archive& ar, WindowPlacement& p) {
    field(ar, p.length);
    field(ar, p.flags);
    field(ar, p.show_command);
    field(ar, p.min_x);
    field(ar, p.min_y);
    field(ar, p.max_x);
    field(ar, p.max_y);
    field(ar, p.normal.left);
    field(ar, p.normal.top);
    field(ar, p.normal.right);
    field(ar, p.normal.bottom);
}

}  // namespace pos::shell
