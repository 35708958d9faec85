# Turns the demo site's description (restaurant.txt) into the text form of a keyed data base
# that `posdb load` builds POS-R and POS-R.XXX from.
#
# Description lines:  KEY|FILL|OFFSET:KIND:VALUE|...
#   KEY     the record key (blank padded to 22 characters)
#   FILL    blank or nul: what the record holds where no field says otherwise
#   OFFSET  byte offset in the 256-byte record (22 and up: the key comes first)
#   KIND    t text; w 16-bit number; l 32-bit number; L comma-separated 32-bit numbers
# Numbers are little-endian. Lines starting with '#' and empty lines are skipped.
BEGIN {
    FS = "|"
    for (i = 32; i < 127; i++) ord[sprintf("%c", i)] = i
    # Map pages of the data file (awk -v pages=N): each holds the 4096 record numbers of 2048
    # records; the demo menu needs one.
    if (pages < 1) pages = 1
    print "#posdb 1 keysize 22 maxkeys 10 datapages " pages " indexpages 1"
    number = 2 * pages + 3  # the first record after the map pages; records are odd
}
/^#/ || /^[ \t]*$/ { next }
{
    key = $1
    if (length(key) > 22) { print "line " NR ": key longer than 22" > "/dev/stderr"; exit 1 }
    fill = ($2 == "nul") ? 0 : 32
    for (i = 0; i < 256; i++) rec[i] = fill
    for (i = 0; i < 22; i++) rec[i] = (i < length(key)) ? ord[substr(key, i + 1, 1)] : 32
    for (f = 3; f <= NF; f++) {
        field = $f
        c1 = index(field, ":")
        off = substr(field, 1, c1 - 1) + 0
        rest = substr(field, c1 + 1)
        c2 = index(rest, ":")
        kind = substr(rest, 1, c2 - 1)
        value = substr(rest, c2 + 1)
        if (kind == "t") {
            for (i = 1; i <= length(value); i++) put(off + i - 1, ord[substr(value, i, 1)])
        } else if (kind == "w") {
            putnum(off, value + 0, 2)
        } else if (kind == "l") {
            putnum(off, value + 0, 4)
        } else if (kind == "L") {
            n = split(value, list, ",")
            for (i = 1; i <= n; i++) putnum(off + 4 * (i - 1), list[i] + 0, 4)
        } else {
            print "line " NR ": unknown kind " kind > "/dev/stderr"; exit 1
        }
    }
    out = ""
    for (i = 0; i < 22; i++) out = out sprintf("%c", rec[i])
    out = out "\t" number "\t0\t"
    for (i = 22; i < 256; i++) {
        b = rec[i]
        if (b < 32 || b > 126 || b == 92 || (i == 22 && b == 33)) out = out sprintf("\\x%02X", b)
        else out = out sprintf("%c", b)
    }
    lines[key22(key)] = out
    keys[++count] = key22(key)
    number += 2
}
END {
    # posdb wants the lines in key order.
    for (i = 2; i <= count; i++) {
        k = keys[i]
        for (j = i - 1; j >= 1 && keys[j] > k; j--) keys[j + 1] = keys[j]
        keys[j + 1] = k
    }
    for (i = 1; i <= count; i++) print lines[keys[i]]
}
function put(at, b) {
    if (at < 22 || at > 255) { print "line " NR ": offset " at " outside the record" > "/dev/stderr"; exit 1 }
    rec[at] = b
}
function putnum(at, v, width,    k) {
    if (v < 0) v += (width == 2) ? 65536 : 4294967296
    for (k = 0; k < width; k++) { put(at + k, v % 256); v = int(v / 256) }
}
function key22(k) { while (length(k) < 22) k = k " "; return k }
