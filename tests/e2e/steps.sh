# Sourced by the end-to-end scripts: `step TEXT` prints TEXT on standard error after the time
# since the test began, so that a test ended by its time limit shows where it stood. The time
# counts from the first script of the test (the one the test runner started), across the start
# of its virtual display and the scripts it runs in turn.
export KOSTREL_E2E_STARTED=${KOSTREL_E2E_STARTED:-${EPOCHREALTIME/[.,]/}}

# time_left: the seconds a step may still wait for what it checks: until ten seconds before the
# test's time limit (KOSTREL_E2E_LIMIT seconds from the start, which the test runner sets), so that
# a step that waited in vain still says what it waited for; at least one.
time_left() {
    local left=$((KOSTREL_E2E_STARTED / 1000000 + ${KOSTREL_E2E_LIMIT:-600} - 10 - EPOCHSECONDS))
    echo $((left > 1 ? left : 1))
}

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
