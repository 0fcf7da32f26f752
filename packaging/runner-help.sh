#!/bin/sh
# Stands for the runner named by BRUSVIT_RUNNER when help2man reads its --help: the synopsis alone
# on the "Usage:" line, the rest of its sentence as a paragraph of description, then a blank line
# before the options, so that they land under OPTIONS. Every other call goes to the runner
# unchanged.
if [ "$1" = "--help" ]; then
    "$BRUSVIT_RUNNER" --help | sed -e '1s/^usage: \([^;]*\); /Usage: \1\n\n/' \
        -e '2,/^  --/{/^  --/!s/^  //}' -e '0,/^  --/s/^  --/\n  --/'
else
    exec "$BRUSVIT_RUNNER" "$@"
fi
