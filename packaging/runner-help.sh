#!/bin/sh
# Stands for the runner named by BRUSVIT_RUNNER when help2man reads its --help: the synopsis alone
# on the "Usage:" line, the rest of its sentence as a paragraph of description ending in a full
# stop, then a blank line before the options, so that they land under OPTIONS. A description
# that starts with a negative number ("-1 to 1") would be read as one more option name and lose
# its indent, so it reads "from -1 to 1" there. Every other call goes to the runner unchanged.
if [ "$1" = "--help" ]; then
    "$BRUSVIT_RUNNER" --help | awk '
        NR == 1 {
            sub(/^usage: /, "Usage: ")
            split_at = index($0, "; ")
            print substr($0, 1, split_at - 1)
            print ""
            description = substr($0, split_at + 2)
            next
        }
        !options && /^  --/ {
            options = 1
            if (description !~ /[.!?]$/)
                description = description "."
            print description
            print ""
        }
        !options {
            sub(/^  /, "")
            description = description "\n" $0
            next
        }
        /^  --[^ ]+( [^ ]+)?  +-[0-9]/ {
            match($0, /^  --[^ ]+( [^ ]+)?  +/)
            $0 = substr($0, 1, RLENGTH) "from " substr($0, RLENGTH + 1)
        }
        { print }'
else
    exec "$BRUSVIT_RUNNER" "$@"
fi
