/*
 * Turns a keyed data base into lines of text and such text back into a data base. A dump works on
 * copies and writes a header with the shape of the two files, then one line for each key: key,
 * record number, tag and data, parted by tabs. A record's bytes stand on the line of the key it
 * begins with, or whole after a '!' when no key in the index begins it; empty data marks an
 * alternate key. A load parses all the text before it touches a file, builds both files under
 * temporary names and leaves the last step to commit_load.
 */
#include "tools/dbtool/db_text.h"

#include "tools/dbtool/db_files.h"
#include "tools/dbtool/db_load_commit.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <istream>
#include <map>
#include <ostream>
#include <set>
#include <sstream>
#include <vector>

#include "common/keyeddb/btree_index.h"
#include "common/keyeddb/keyed_data_file.h"
#include "common/keyeddb/keyed_files.h"

namespace pos::tools {

namespace {

using kdb::DataFileControl;
using kdb::IndexControlBlock;
using dbfiles::Entry;
using dbfiles::OpenDataBase;
using dbfiles::Snapshot;

constexpr char kMagic[] = "#posdb";
constexpr int kVersion = 1;

// The stream is tested once after all ten reads, because a failed read makes the later ones fail
// as well. The key size is only read here; load_data_base checks its range.
bool parse_header(const std::string& line, unsigned* ks, unsigned* max, unsigned* dp, unsigned* ip) {
    std::istringstream in(line);
    std::string magic, w1, w2, w3, w4;
    int version = 0;
    in >> magic >> version >> w1 >> *ks >> w2 >> *max >> w3 >> *dp >> w4 >> *ip;
    return in && magic == kMagic && version == kVersion && w1 == "keysize" && w2 == "maxkeys" &&
           w3 == "datapages" && w4 == "indexpages";
}

struct Line {
    std::size_t number = 0;  // in the text, from 1
    Entry entry;
    // Which part of the record the line carries: the bytes after the key, all of them, or none
    // because another line has them.
    enum { kAfterKey, kWhole, kElsewhere } form = kAfterKey;
    // After parse_line this is a full record, key included, or empty for kElsewhere.
    std::string bytes;
};

bool parse_line(const std::string& text, std::size_t ks, Line* line, std::string* error) {
    std::vector<std::string_view> f;
    std::string_view rest = text;
    // Each tab ends a field and what remains is the last one, so an alternate key's line, which
    // ends in a tab, still has four fields. Tabs inside a key or data are escaped and do not split
    // it.
    for (std::size_t tab; (tab = rest.find('\t')) != std::string_view::npos;) {
        f.push_back(rest.substr(0, tab));
        rest.remove_prefix(tab + 1);
    }
    f.push_back(rest);
    if (f.size() != 4) {
        *error = "expected 4 fields separated by tabs";
        return false;
    }
    char* end = nullptr;
    std::string num(f[1]), tag(f[2]);
    unsigned long n = std::strtoul(num.c_str(), &end, 10);
    // The number must use up its whole field, be odd and fit 16 bits: 7 passes, while 8, 0, 7x and
    // 70001 are refused. The narrowing cast further down relies on this.
    if (num.empty() || *end || n == 0 || n > 65535 || n % 2 == 0) {
        *error = "bad record number";
        return false;
    }
    // The file server sends record numbers as signed 16-bit values: a larger one comes back
    // negative, which asks it to delete another record.
    if (n > kdb::kHighestRecord) {
        *error = "record number " + num + " is above " + std::to_string(kdb::kHighestRecord);
        return false;
    }
    unsigned long t = std::strtoul(tag.c_str(), &end, 10);
    if (tag.empty() || *end || t >= kdb::kDeletedTag) {
        *error = "bad tag";
        return false;
    }
    line->entry.n = static_cast<std::uint16_t>(n);
    line->entry.tag = static_cast<std::uint8_t>(t);
    // The size is taken after unescaping: \x09 is four characters of text but one byte of key.
    if (!unescape_bytes(f[0], &line->entry.key) || line->entry.key.size() != ks) {
        *error = "the key is not " + std::to_string(ks) + " bytes";
        return false;
    }
    std::string_view data = f[3];
    // The mark is looked for before unescaping, so only a bare '!' counts; a data byte of that
    // value arrives as \x21.
    line->form = data.empty() ? Line::kElsewhere : data[0] == '!' ? Line::kWhole : Line::kAfterKey;
    if (line->form == Line::kWhole) data.remove_prefix(1);
    if (!unescape_bytes(data, &line->bytes)) {
        *error = "bad escape in the data";
        return false;
    }
    std::size_t want = line->form == Line::kWhole ? kdb::kRecordBytes : line->form == Line::kAfterKey ? kdb::kRecordBytes - ks : 0;
    if (line->bytes.size() != want) {
        *error = "the data is not " + std::to_string(want) + " bytes";
        return false;
    }
    // With the key put back in front, write_files can treat both forms alike.
    if (line->form == Line::kAfterKey) line->bytes = line->entry.key + line->bytes;
    return true;
}

// Two lines carrying a record each with the same number would leave one of them without its
// record (the line without data, an alternate key, names another line's record).
bool records_given_once(const std::vector<Line>& lines, std::string* error) {
    std::map<std::uint16_t, std::size_t> given;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].form == Line::kElsewhere) continue;
        // emplace keeps the earlier entry when the number is known already, so the message can
        // name the line that gave the record first.
        auto [it, first] = given.emplace(lines[i].entry.n, lines[i].number);
        if (!first) {
            *error = "line " + std::to_string(lines[i].number) + ": record " + std::to_string(lines[i].entry.n) +
                     " is already given by line " + std::to_string(it->second);
            return false;
        }
    }
    return true;
}

bool write_files(kdb::KfEnv& env, const std::vector<Line>& lines, unsigned ks, unsigned max, unsigned dp, unsigned ip,
                 const std::filesystem::path& data_path, const std::filesystem::path& index_path, std::string* error) {
    if (!DataFileControl::create_with_pages(env, data_path, static_cast<std::uint16_t>(dp))) {
        *error = "cannot create " + data_path.string();
        return false;
    }
    if (!IndexControlBlock::create_with_pages(env, index_path, static_cast<std::uint16_t>(ks),
                                              static_cast<std::uint16_t>(max), static_cast<std::uint16_t>(ip))) {
        *error = "cannot create an index with that shape";
        // The data file was created just before and would otherwise stay behind without an index.
        env.fs->remove(data_path);
        return false;
    }
    bool ok = true;
    {
        // The inner block closes both files at its end, before they are removed on failure or
        // renamed by the caller on success.
        OpenDataBase db;
        ok = db.open(env, data_path, index_path, error);
        std::set<std::uint16_t> written;
        for (std::size_t i = 0; ok && i < lines.size(); ++i) {
            const Line& l = lines[i];
            const auto* rec = reinterpret_cast<const std::uint8_t*>(l.bytes.data());
            std::string where = "line " + std::to_string(l.number) + ": ";
            if (l.form != Line::kElsewhere) {
                // A record number beyond the data pages asked for in the header fails here. The
                // record is marked as allocated only once its bytes are written.
                if (!db.data->in_map_range(l.entry.n) || !db.data->write(l.entry.n, rec) || !db.data->set_map(l.entry.n, 1)) {
                    *error = where + "record " + std::to_string(l.entry.n) + " cannot be written";
                    ok = false;
                    break;
                }
                written.insert(l.entry.n);
            }
            if (!db.index->add(reinterpret_cast<const std::uint8_t*>(l.entry.key.data()), l.entry.n, l.entry.tag)) {
                *error = where + (env.kferr == kdb::kKfKeyPresent ? "the key appears twice" : "the key cannot be added");
                ok = false;
            }
        }
        // A second pass is needed because an alternate key may come in the text before the line
        // that carries its record.
        for (std::size_t i = 0; ok && i < lines.size(); ++i) {
            if (lines[i].form == Line::kElsewhere && !written.count(lines[i].entry.n)) {
                *error = "line " + std::to_string(lines[i].number) + ": no line carries record " + std::to_string(lines[i].entry.n);
                ok = false;
            }
        }
        ok = ok && db.data->sync() && db.index->sync();
    }
    if (!ok) {
        env.fs->remove(data_path);
        env.fs->remove(index_path);
    }
    return ok;
}

}  // namespace

// Only printable ASCII goes out as it is, and the backslash is doubled. A tab becomes \x09 and a
// line feed \x0A, so the output holds no raw separator and one entry stays on one line.
std::string escape_bytes(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    // Taken as unsigned, a byte above 0x7F stays positive and prints as exactly two hex digits,
    // which the five characters of the buffer allow for.
    for (unsigned char c : bytes) {
        if (c == '\\') {
            out += "\\\\";
        } else if (c >= 0x20 && c <= 0x7E) {
            out += static_cast<char>(c);
        } else {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        }
    }
    return out;
}

bool unescape_bytes(std::string_view text, std::string* bytes) {
    bytes->clear();
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c != '\\') {
            bytes->push_back(c);
            continue;
        }
        if (i + 1 < text.size() && text[i + 1] == '\\') {
            bytes->push_back('\\');
            ++i;
            continue;
        }
        // Both digits must be there: a text ending in \x4 is refused, as is a backslash before any
        // other letter.
        if (i + 3 >= text.size() || text[i + 1] != 'x') return false;
        auto hexval = [](char h) -> int {
            if (h >= '0' && h <= '9') return h - '0';
            if (h >= 'A' && h <= 'F') return h - 'A' + 10;
            if (h >= 'a' && h <= 'f') return h - 'a' + 10;
            return -1;
        };
        int hi = hexval(text[i + 2]), lo = hexval(text[i + 3]);
        if (hi < 0 || lo < 0) return false;
        bytes->push_back(static_cast<char>(hi * 16 + lo));
        // Skips the x and the two digits, and the loop steps past the last of them: \x41 gives 4 *
        // 16 + 1 = 65 and reading goes on after the 1.
        i += 3;
    }
    return true;
}

bool dump_data_base(kdb::KfEnv& env, const std::filesystem::path& data, const std::filesystem::path& index,
                    std::ostream& out, std::string* error) {
    Snapshot snap;
    if (!snap.make(data, index, error)) return false;
    OpenDataBase db;
    if (!db.open(env, snap.data_path(), snap.index_path(), error)) return false;
    std::vector<Entry> entries;
    if (!dbfiles::live_entries(*db.index, &entries, error)) return false;
    const std::size_t ks = db.index->key_size();
    std::map<std::uint16_t, std::string> records;
    std::set<std::uint16_t> held;  // records that begin with a key naming them
    // This pass must end before any line is written, since an alternate key may sort ahead of the
    // key that its record begins with.
    for (const Entry& e : entries) {
        std::string& rec = records[e.n];
        // An empty string means not read yet, as read_record fills in the full record size;
        // several keys of one record cost one read.
        if (rec.empty() && !dbfiles::read_record(*db.data, e.n, &rec, error)) return false;
        if (rec.compare(0, ks, e.key) == 0) held.insert(e.n);
    }
    out << kMagic << ' ' << kVersion << " keysize " << ks << " maxkeys " << db.index->max_entries() << " datapages "
        << db.data->map_pages() << " indexpages " << db.index->map_pages() << '\n';
    for (const Entry& e : entries) {
        const std::string& rec = records[e.n];
        out << escape_bytes(e.key) << '\t' << e.n << '\t' << static_cast<unsigned>(e.tag) << '\t';
        if (rec.compare(0, ks, e.key) == 0) {
            std::string data_text = escape_bytes(std::string_view(rec).substr(ks));
            if (!data_text.empty() && data_text[0] == '!') data_text.replace(0, 1, "\\x21");
            out << data_text;
        } else if (!held.count(e.n)) {
            // Without this the bytes would appear nowhere in the text, and a load would refuse the
            // key because no line carries its record.
            out << '!' << escape_bytes(rec);
        }
        out << '\n';
    }
    // Stream errors stick, so one test at the end covers all the writes above.
    if (!out) {
        *error = "cannot write the text";
        return false;
    }
    return true;
}

bool load_data_base(kdb::KfEnv& env, std::istream& in, const std::filesystem::path& data,
                    const std::filesystem::path& index, std::string* error) {
    std::string text;
    unsigned ks = 0, max = 0, dp = 0, ip = 0;
    bool have = static_cast<bool>(std::getline(in, text));
    // Drops the carriage return of a text saved with CRLF line ends, which would otherwise count
    // as part of the last field.
    if (have && !text.empty() && text.back() == '\r') text.pop_back();
    if (!have || !parse_header(text, &ks, &max, &dp, &ip) || ks < 1 || ks > kdb::kMaxKeySize) {
        *error = "line 1: not a posdb header";
        return false;
    }
    std::vector<Line> lines;
    for (std::size_t number = 2; std::getline(in, text); ++number) {
        if (!text.empty() && text.back() == '\r') text.pop_back();
        if (text.empty()) continue;
        Line line;
        line.number = number;
        std::string why;
        if (!parse_line(text, ks, &line, &why)) {
            *error = "line " + std::to_string(number) + ": " + why;
            return false;
        }
        lines.push_back(std::move(line));
    }
    if (!records_given_once(lines, error)) return false;
    const LoadNames names = load_names(data, index);
    // This comes before the check for existing files because finishing an earlier load may put
    // those very files in place, and the new load must then be refused.
    if (std::string note = finish_stopped_load(*env.fs, names); !note.empty()) env.note(note);
    for (const auto& p : {data, index}) {
        if (env.fs->exists(p)) {
            *error = "cannot create " + p.string() + " (it may exist already)";
            return false;
        }
    }
    if (!write_files(env, lines, ks, max, dp, ip, names.data_new, names.index_new, error)) return false;
    // Both files are closed by now, as commit_load requires.
    return commit_load(*env.fs, names, error);
}

}  // namespace pos::tools
