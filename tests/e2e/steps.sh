# Sourced by the end-to-end scripts: `step TEXT` prints TEXT on standard error after the time
# since the test began, so that a test ended by its time limit shows where it stood. The time
# counts from the first script of the test (the one the test runner started), across the start
# of its virtual display and the scripts it runs in turn.
export KOSTREL_E2E_STARTED=${KOSTREL_E2E_STARTED:-${EPOCHREALTIME/[.,]/}}

step() {
    local tenths=$(((${EPOCHREALTIME/[.,]/} - KOSTREL_E2E_STARTED) / 100000))
    printf '[%4d.%ds] %s\n' $((tenths / 10)) $((tenths % 10)) "$*" >&2
}

# announce TEXT: the step of a helper, unless a helper that called it has announced its own
# (each announcing helper then sets `local announced=1`). A shell condition in TEXT is shown on
# one line and cut short.
announce() {
    [ -z "${announced:-}" ] || return 0
    local text=${*//[$'\n\t']/ }
    while [[ $text == *"  "* ]]; do text=${text//  / }; done
    [ "${#text}" -le 160 ] || text="${text:0:157}..."
    step "$text"
}
