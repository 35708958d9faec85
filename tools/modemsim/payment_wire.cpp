/*
 * Turns messages and answers into bytes and back, and writes bytes to a socket. Each parse starts
 * afresh at the buffer's front: after kMore the caller appends bytes and calls again, and only
 * kDone sets `*used`. On the other results the output struct may be partly filled.
 */
#include "tools/modemsim/payment_wire.h"

#include <sys/socket.h>

#include <cerrno>

namespace pos::modemsim::payment {
namespace {

// Shifts give the same order on any machine: 9001 (0x2329) goes out as 29 23 00 00.
void put_u32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

void put_field(std::string& out, const std::string& field) {
    put_u32(out, static_cast<std::uint32_t>(field.size()));
    out += field;
}

// Takes the integers and fields of `buffer` in turn; false (kMore) while they are not all there.
class Reader {
  public:
    explicit Reader(std::string_view buffer) : b_(buffer) {}

    bool u32(std::uint32_t* v) {
        // `at_` never passes the buffer's size, so this unsigned subtraction cannot wrap.
        if (b_.size() - at_ < 4) return false;
        *v = 0;
        // Going through unsigned char keeps a byte of 0x80 or more from sign-extending over the
        // higher bits.
        for (int i = 0; i < 4; ++i)
            *v |= static_cast<std::uint32_t>(static_cast<unsigned char>(b_[at_ + i])) << (8 * i);
        at_ += 4;
        return true;
    }
    // kBad for a length beyond kMostFieldBytes.
    Parsed field(std::string* f) {
        std::uint32_t n = 0;
        if (!u32(&n)) return Parsed::kMore;
        // Checked before waiting for the bytes, so an oversized length is refused at once instead
        // of growing the caller's buffer; exactly 65536 still passes.
        if (n > kMostFieldBytes) return Parsed::kBad;
        if (b_.size() - at_ < n) return Parsed::kMore;
        f->assign(b_.substr(at_, n));
        at_ += n;
        return Parsed::kDone;
    }
    std::size_t at() const { return at_; }
    void skip(std::size_t n) { at_ += n; }

  private:
    std::string_view b_;
    std::size_t at_ = 0;
};

}  // namespace

std::string encode(const Message& m) {
    std::string out(1, m.op);
    if (m.op == kSend) {
        put_u32(out, static_cast<std::uint32_t>(m.method));
        put_field(out, m.merchant);
        put_field(out, m.terminal);
        put_field(out, m.request);
    }
    return out;
}

std::string encode(const Answer& a) {
    std::string out;
    put_u32(out, static_cast<std::uint32_t>(a.code));
    put_field(out, a.bytes);
    return out;
}

Parsed parse(std::string_view buffer, Message* m, std::size_t* used) {
    if (buffer.empty()) return Parsed::kMore;
    *m = Message{};
    m->op = buffer[0];
    if (m->op == kCreate) {
        *used = 1;
        return Parsed::kDone;
    }
    if (m->op != kSend) return Parsed::kBad;
    Reader r(buffer);
    r.skip(1);
    std::uint32_t method = 0;
    if (!r.u32(&method)) return Parsed::kMore;
    m->method = static_cast<std::int32_t>(method);
    // Same order as encode() writes them; nothing in the bytes names a field.
    for (std::string* f : {&m->merchant, &m->terminal, &m->request}) {
        if (const Parsed p = r.field(f); p != Parsed::kDone) return p;
    }
    *used = r.at();
    return Parsed::kDone;
}

Parsed parse(std::string_view buffer, Answer* a, std::size_t* used) {
    Reader r(buffer);
    std::uint32_t code = 0;
    if (!r.u32(&code)) return Parsed::kMore;
    a->code = static_cast<std::int32_t>(code);
    if (const Parsed p = r.field(&a->bytes); p != Parsed::kDone) return p;
    *used = r.at();
    return Parsed::kDone;
}

bool write_all(int fd, const std::string& bytes) {
    std::size_t done = 0;
    // A send may take only part, so each round goes on from `done`; empty input succeeds without a
    // call.
    while (done < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace pos::modemsim::payment
