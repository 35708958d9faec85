# The receipt printer type of one terminal of the demo site's description (restaurant.txt), for
# the printer simulator's receipt port: run with -v terminal=N. The terminal record "17" + N (three
# digits) holds its option digits as text from byte 82; the digit at byte 88 is the printer type,
# "0" to "9" for 0 to 9 and "A" to "F" (either case) for 11 to 16. Prints the type, or nothing
# when the terminal has no record or no option digits there.
BEGIN { FS = "|"; key = sprintf("17%03d", terminal) }
$1 == key {
    for (f = 3; f <= NF; f++) {
        if (substr($f, 1, 5) != "82:t:" || length($f) < 12) continue
        d = toupper(substr($f, 12, 1))
        if (d ~ /^[0-9]$/) print d + 0
        else if (d ~ /^[A-F]$/) print index("ABCDEF", d) + 10
    }
}
