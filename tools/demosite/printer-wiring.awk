# The printer simulator's arguments for the kitchen printers of the demo site's description
# (restaurant.txt): the printer record "170001" gives each printer 1 to 20 a type (a 16-bit word
# from byte 94), a location (from 134: 1 to 4 are COM1 to COM4) and a channel (from 174: 0 alone
# on its port, else behind the port's multiplexer). Prints one line, such as
#   --type COM1:1=13 --type COM1:2=22 --type COM2:0=16 COM1/2 COM2
# and nothing when no printer sits on a serial port.
BEGIN { FS = "|" }
$1 == "170001" {
    for (f = 3; f <= NF; f++) {
        split($f, part, ":")
        if (part[2] != "w") continue
        off = part[1] + 0
        if (off >= 94 && off < 134) type[(off - 94) / 2 + 1] = part[3] + 0
        else if (off >= 134 && off < 174) location[(off - 134) / 2 + 1] = part[3] + 0
        else if (off >= 174 && off < 214) channel[(off - 174) / 2 + 1] = part[3] + 0
    }
}
END {
    line = ""
    for (p = 1; p <= 20; p++) {
        port = location[p] + 0
        if (port < 1 || port > 4) continue
        ch = channel[p] + 0
        used[port] = 1
        if (ch > channels[port]) channels[port] = ch
        line = line sprintf("--type COM%d:%d=%d ", port, ch, type[p] + 0)
    }
    for (port = 1; port <= 4; port++) {
        if (!used[port]) continue
        line = line (channels[port] > 0 ? sprintf("COM%d/%d ", port, channels[port]) : sprintf("COM%d ", port))
    }
    sub(/ $/, "", line)
    if (line != "") print line
}
