"""The command table: date and time from one snapshot, names, versions, $I, unknown letters."""

from texts import BINARY, BODY, DONE, SAVE_IN, SAVE_OUT, START

TWO = ["in.txt", "out.txt"]
TUESDAY = "1994-03-01 09:07:03"

# One row per form; the lower-case row follows its upper-case twin.
DATE_ENV = b"$8\r\n$D\r\n$d\r\n$J\r\n$j\r\n$W\r\n$w\r\n$T\r\n$t\r\n"

CASES = [
    # --- date and time ----------------------------------------------------------------
    {
        "name": "Tuesday 1 March 1994 09:07:03",
        "faketime": TUESDAY,
        "files": {"in.txt": BODY, "ZOREK.ENV": DATE_ENV},
        "args": TWO,
        "stdout": START + DONE,
        "after": {"out.txt": b"Date: Tue,  1 Mar 94 09:07:03 +0900\r\n"
                             b" 1 Mar.1994\r\n 1 Mar.1994\r\n"
                             b"1994/03/01\r\n1994/03/01\r\n"
                             b"Tue\r\nTue\r\n09:07\r\n09:07\r\n"},
    },
    {
        "name": "Sunday 9 January 2005",
        "faketime": "2005-01-09 18:30:45",
        "files": {"in.txt": BODY, "ZOREK.ENV": DATE_ENV},
        "args": TWO,
        "stdout": START + DONE,
        "after": {"out.txt": b"Date: Sun,  9 Jan 05 18:30:45 +0900\r\n"
                             b" 9 Jan.2005\r\n 9 Jan.2005\r\n"
                             b"2005/01/09\r\n2005/01/09\r\n"
                             b"Sun\r\nSun\r\n18:30\r\n18:30\r\n"},
    },
    {
        "name": "year 2000, day 10, midnight",
        "faketime": "2000-01-10 00:00:00",
        "files": {"in.txt": BODY, "ZOREK.ENV": DATE_ENV},
        "args": TWO,
        "stdout": START + DONE,
        "after": {"out.txt": b"Date: Mon, 10 Jan 00 00:00:00 +0900\r\n"
                             b"10 Jan.2000\r\n10 Jan.2000\r\n"
                             b"2000/01/10\r\n2000/01/10\r\n"
                             b"Mon\r\nMon\r\n00:00\r\n00:00\r\n"},
    },
    {
        "name": "year 2010, day 31, last second of the day",
        "faketime": "2010-12-31 23:59:59",
        "files": {"in.txt": BODY, "ZOREK.ENV": DATE_ENV},
        "args": TWO,
        "stdout": START + DONE,
        "after": {"out.txt": b"Date: Fri, 31 Dec 10 23:59:59 +0900\r\n"
                             b"31 Dec.2010\r\n31 Dec.2010\r\n"
                             b"2010/12/31\r\n2010/12/31\r\n"
                             b"Fri\r\nFri\r\n23:59\r\n23:59\r\n"},
    },
    # Month and day names, one line each; the weekdays cover all seven.
    {
        "name": "February, leap day, Tuesday",
        "faketime": "2000-02-29 12:00:09",
        "files": {"in.txt": BODY, "ZOREK.ENV": b"$8|$D|$J|$W"},
        "args": TWO,
        "after": {"out.txt": b"Date: Tue, 29 Feb 00 12:00:09 +0900|29 Feb.2000|2000/02/29|Tue\r\n"},
    },
    {
        "name": "April, Saturday",
        "faketime": "2023-04-15 07:05:00",
        "files": {"in.txt": BODY, "ZOREK.ENV": b"$8|$D|$J|$W"},
        "args": TWO,
        "after": {"out.txt": b"Date: Sat, 15 Apr 23 07:05:00 +0900|15 Apr.2023|2023/04/15|Sat\r\n"},
    },
    {
        "name": "May, Monday",
        "faketime": "2024-05-20 10:10:10",
        "files": {"in.txt": BODY, "ZOREK.ENV": b"$8|$D|$J|$W"},
        "args": TWO,
        "after": {"out.txt": b"Date: Mon, 20 May 24 10:10:10 +0900|20 May.2024|2024/05/20|Mon\r\n"},
    },
    {
        "name": "June, Thursday, day 3",
        "faketime": "2021-06-03 01:02:03",
        "files": {"in.txt": BODY, "ZOREK.ENV": b"$8|$D|$J|$W"},
        "args": TWO,
        "after": {"out.txt": b"Date: Thu,  3 Jun 21 01:02:03 +0900| 3 Jun.2021|2021/06/03|Thu\r\n"},
    },
    {
        "name": "July, Friday, day 8",
        "faketime": "2022-07-08 13:14:15",
        "files": {"in.txt": BODY, "ZOREK.ENV": b"$8|$D|$J|$W"},
        "args": TWO,
        "after": {"out.txt": b"Date: Fri,  8 Jul 22 13:14:15 +0900| 8 Jul.2022|2022/07/08|Fri\r\n"},
    },
    {
        "name": "August, Thursday",
        "faketime": "2019-08-22 22:22:22",
        "files": {"in.txt": BODY, "ZOREK.ENV": b"$8|$D|$J|$W"},
        "args": TWO,
        "after": {"out.txt": b"Date: Thu, 22 Aug 19 22:22:22 +0900|22 Aug.2019|2019/08/22|Thu\r\n"},
    },
    {
        "name": "September, Sunday, day 9",
        "faketime": "2018-09-09 09:09:09",
        "files": {"in.txt": BODY, "ZOREK.ENV": b"$8|$D|$J|$W"},
        "args": TWO,
        "after": {"out.txt": b"Date: Sun,  9 Sep 18 09:09:09 +0900| 9 Sep.2018|2018/09/09|Sun\r\n"},
    },
    {
        "name": "October, Sunday, year 2010 day 10",
        "faketime": "2010-10-10 10:10:10",
        "files": {"in.txt": BODY, "ZOREK.ENV": b"$8|$D|$J|$W"},
        "args": TWO,
        "after": {"out.txt": b"Date: Sun, 10 Oct 10 10:10:10 +0900|10 Oct.2010|2010/10/10|Sun\r\n"},
    },
    {
        "name": "November, Wednesday",
        "faketime": "1999-11-10 11:59:01",
        "files": {"in.txt": BODY, "ZOREK.ENV": b"$8|$D|$J|$W"},
        "args": TWO,
        "after": {"out.txt": b"Date: Wed, 10 Nov 99 11:59:01 +0900|10 Nov.1999|1999/11/10|Wed\r\n"},
    },
    {
        # The clock read is local time; the zone text stays the fixed " +0900".
        "name": "local time of TZ is shown with the fixed zone text",
        "faketime": TUESDAY,
        "env": {"TZ": "America/New_York"},
        "files": {"in.txt": BODY, "ZOREK.ENV": b"$8\r\n"},
        "args": TWO,
        "after": {"out.txt": b"Date: Tue,  1 Mar 94 09:07:03 +0900\r\n"},
    },
    # --- names, versions, characters ----------------------------------------------------
    {
        "name": "$P and $p without a hand-off",
        "files": {"in.txt": BODY, "ZOREK.ENV": b"$P\r\n$p\r\n"},
        "args": TWO,
        "stdout": START + DONE,
        "after": {"out.txt": b"processed by ZOREK Ver1.05\r\nprocessed by ZOREK Ver1.05\r\n"},
    },
    {
        "name": "$V and $v",
        "files": {"in.txt": BODY, "ZOREK.ENV": b"$V|$v\r\n"},
        "args": TWO,
        "stdout": START + DONE,
        "after": {"out.txt": b"ZOREK.EXE Ver1.05|ZOREK.EXE Ver1.05\r\n"},
    },
    {
        "name": "$F and $f write the output name as given",
        "files": {"in.txt": BODY, "ZOREK.ENV": b"$F|$f\r\n"},
        "args": ["in.txt", "{dir}/sub/../out.txt"],
        "dirs": ["sub"],
        "stdout": START + DONE,
        "after": {"out.txt": b"{dir}/sub/../out.txt|{dir}/sub/../out.txt\r\n"},
    },
    {
        "name": "$F with one argument is the input name",
        "files": {"in.txt": BODY, "ZOREK.ENV": b"file $F\r\n"},
        "args": ["in.txt"],
        "stdout": START + DONE,
        "after": {"in.txt": b"file in.txt\r\n"},
    },
    {
        "name": "$; writes a semicolon and starts no comment",
        "files": {"in.txt": BODY, "ZOREK.ENV": b"$;rest\r\n$;\r\na$;b;c\r\n"},
        "args": TWO,
        "stdout": START + DONE,
        "after": {"out.txt": b";rest\r\n;\r\na;b\r\n"},
    },
    {
        "name": "$$ writes one dollar, $$$$ two",
        "files": {"in.txt": BODY, "ZOREK.ENV": b"$$\r\n$$$$\r\n$$Q\r\n$$;x\r\n"},
        "args": TWO,
        "stdout": START + DONE,
        "after": {"out.txt": b"$\r\n$$\r\n$Q\r\n$\r\n"},
    },
    # --- $I -----------------------------------------------------------------------------
    {
        "name": "$I copies the body inside a row",
        "files": {"in.txt": BODY, "ZOREK.ENV": b"Head\r\n[$I]\r\nTail\r\n"},
        "args": TWO,
        "stdout": START + DONE,
        "after": {"out.txt": b"Head\r\n[body line 1\r\nbody line 2\r\n]\r\nTail\r\n"},
    },
    {
        "name": "$i with one argument puts the old body into the new file",
        "files": {"in.txt": BODY, "ZOREK.ENV": b"Head\r\n$i"},
        "args": ["in.txt"],
        "stdout": START + DONE,
        "after": {"in.txt": b"Head\r\n" + BODY + b"\r\n", "Zorek.Tmp": BODY},
    },
    {
        "name": "$I of an empty input writes nothing",
        "files": {"in.txt": b"", "ZOREK.ENV": b"[$I]\r\n"},
        "args": TWO,
        "stdout": START + DONE,
        "after": {"out.txt": b"[]\r\n"},
    },
    {
        "name": "$I of an input without final line end runs into the row",
        "files": {"in.txt": b"line 1\r\nno end", "ZOREK.ENV": b"[$I]\r\n"},
        "args": TWO,
        "stdout": START + DONE,
        "after": {"out.txt": b"[line 1\r\nno end]\r\n"},
    },
    {
        "name": "$I stops at Ctrl-Z and never copies it",
        "files": {"in.txt": b"before\r\n\x1aafter\r\n", "ZOREK.ENV": b"[$I]\r\n"},
        "args": TWO,
        "stdout": START + DONE,
        "after": {"out.txt": b"[before\r\n]\r\n", "Zorek.Tmp": b"before\r\n\x1aafter\r\n"},
    },
    {
        "name": "second $I writes nothing",
        "files": {"in.txt": BODY, "ZOREK.ENV": b"<$I|$I>\r\n<$i>\r\n"},
        "args": TWO,
        "stdout": START + DONE,
        "after": {"out.txt": b"<" + BODY + b"|>\r\n<>\r\n"},
    },
    {
        "name": "$I copies NUL, lone CR and LF and high bytes unchanged",
        "files": {"in.txt": b"\x00a\rb\nc\r\n\x80\xff\x7f", "ZOREK.ENV": b"[$I]"},
        "args": TWO,
        "stdout": START + DONE,
        "after": {"out.txt": b"[\x00a\rb\nc\r\n\x80\xff\x7f]\r\n"},
    },
    {
        "name": "$I of a large body is copied whole",
        "files": {"in.txt": (bytes(range(26)) + bytes(range(27, 256))) * 1300,
                  "ZOREK.ENV": b"$I\r\n"},
        "args": TWO,
        "stdout": START + DONE,
        "after": {"out.txt": (bytes(range(26)) + bytes(range(27, 256))) * 1300 + b"\r\n"},
    },
    {
        "name": "$I of a large body stops at a late Ctrl-Z",
        "files": {"in.txt": b"y" * 300000 + b"\x1a" + b"z" * 5000, "ZOREK.ENV": b"$I"},
        "args": TWO,
        "stdout": START + DONE,
        "after": {"out.txt": b"y" * 300000 + b"\r\n"},
    },
    # --- letters that are no command ----------------------------------------------------
    {
        "name": "$Q on the twelfth row",
        "files": {"in.txt": BINARY, "ZOREK.ENV": b"row\r\n" * 11 + b"text $Q more\r\n"},
        "args": TWO,
        "stdout": START + b"ZOREK.ENV(12)  command Error $Q  \x07\r\n" + SAVE_OUT,
        "exit": 1,
        "same_as": {"out.txt": "in.txt", "in.txt": "in.txt", "Zorek.Tmp": "in.txt"},
    },
    {
        "name": "$x",
        "files": {"in.txt": BODY, "ZOREK.ENV": b"$x\r\n"},
        "args": TWO,
        "stdout": START + b"ZOREK.ENV(1)  command Error $x  \x07\r\n" + SAVE_OUT,
        "exit": 1,
        "same_as": {"out.txt": "in.txt"},
    },
    {
        "name": "$1",
        "files": {"in.txt": BODY, "ZOREK.ENV": b"a\r\n$1\r\n"},
        "args": TWO,
        "stdout": START + b"ZOREK.ENV(2)  command Error $1  \x07\r\n" + SAVE_OUT,
        "exit": 1,
        "same_as": {"out.txt": "in.txt"},
    },
    {
        "name": "$A",
        "files": {"in.txt": BODY, "ZOREK.ENV": b"$A\r\n"},
        "args": TWO,
        "stdout": START + b"ZOREK.ENV(1)  command Error $A  \x07\r\n" + SAVE_OUT,
        "exit": 1,
        "same_as": {"out.txt": "in.txt"},
    },
    {
        "name": "dollar and a space",
        "files": {"in.txt": BODY, "ZOREK.ENV": b"cost $ 5\r\n"},
        "args": TWO,
        "stdout": START + b"ZOREK.ENV(1)  command Error $   \x07\r\n" + SAVE_OUT,
        "exit": 1,
        "same_as": {"out.txt": "in.txt"},
    },
    {
        "name": "$7 is no command (only 8 is)",
        "files": {"in.txt": BODY, "ZOREK.ENV": b"$7\r\n"},
        "args": TWO,
        "stdout": START + b"ZOREK.ENV(1)  command Error $7  \x07\r\n" + SAVE_OUT,
        "exit": 1,
        "same_as": {"out.txt": "in.txt"},
    },
    {
        "name": "dollar and NUL",
        "files": {"in.txt": BODY, "ZOREK.ENV": b"$\x00\r\n"},
        "args": TWO,
        "stdout": START + b"ZOREK.ENV(1)  command Error $\x00  \x07\r\n" + SAVE_OUT,
        "exit": 1,
        "same_as": {"out.txt": "in.txt"},
    },
    {
        "name": "dollar and DEL",
        "files": {"in.txt": BODY, "ZOREK.ENV": b"$\x7f\r\n"},
        "args": TWO,
        "stdout": START + b"ZOREK.ENV(1)  command Error $\x7f  \x07\r\n" + SAVE_OUT,
        "exit": 1,
        "same_as": {"out.txt": "in.txt"},
    },
    {
        "name": "dollar and 0x80",
        "files": {"in.txt": BODY, "ZOREK.ENV": b"$\x80\r\n"},
        "args": TWO,
        "stdout": START + b"ZOREK.ENV(1)  command Error $\x80  \x07\r\n" + SAVE_OUT,
        "exit": 1,
        "same_as": {"out.txt": "in.txt"},
    },
    {
        "name": "dollar and 0xFF",
        "files": {"in.txt": BODY, "ZOREK.ENV": b"$\xff\r\n"},
        "args": TWO,
        "stdout": START + b"ZOREK.ENV(1)  command Error $\xff  \x07\r\n" + SAVE_OUT,
        "exit": 1,
        "same_as": {"out.txt": "in.txt"},
    },
    {
        "name": "dollar before an LF line end has no letter",
        "files": {"in.txt": BODY, "ZOREK.ENV": b"a$\nb\r\n"},
        "args": TWO,
        "stdout": START + b"ZOREK.ENV(1)  command Error $  \x07\r\n" + SAVE_OUT,
        "exit": 1,
        "same_as": {"out.txt": "in.txt"},
    },
    {
        "name": "unknown letter with one argument restores the input in place",
        "files": {"in.txt": BINARY, "ZOREK.ENV": b"$I\r\n$Z\r\n"},
        "args": ["in.txt"],
        "stdout": START + b"ZOREK.ENV(2)  command Error $Z  \x07\r\n" + SAVE_IN,
        "exit": 1,
        "same_as": {"in.txt": "in.txt", "Zorek.Tmp": "in.txt"},
    },
    {
        "name": "dollar at the row end",
        "files": {"in.txt": BODY, "ZOREK.ENV": b"first\r\nprice 5$\r\nlast\r\n"},
        "args": TWO,
        "stdout": START + b"ZOREK.ENV(2)  command Error $  \x07\r\n" + SAVE_OUT,
        "exit": 1,
        "same_as": {"out.txt": "in.txt"},
    },
    {
        "name": "dollar alone as the last row without line end",
        "files": {"in.txt": BODY, "ZOREK.ENV": b"first\r\n$"},
        "args": TWO,
        "stdout": START + b"ZOREK.ENV(2)  command Error $  \x07\r\n" + SAVE_OUT,
        "exit": 1,
        "same_as": {"out.txt": "in.txt"},
    },
    {
        "name": "command at the last column of a row works",
        "files": {"in.txt": BODY, "ZOREK.ENV": b"x" * 78 + b"$V\r\n"},
        "args": TWO,
        "stdout": START + DONE,
        "after": {"out.txt": b"x" * 78 + b"ZOREK.EXE Ver1.05\r\n"},
    },
]
