#!/usr/bin/env bash
# Checks how the end-to-end tests are run: every test that runs a script of the end-to-end folder
# has a time limit and takes its share of the machine, as many cores of the build's resource spec
# file (which ctest reads by itself) as it takes -j slots, never more than the file holds; and
# every script it runs prints its steps, through the step functions that it or the virtual
# display's session sources.
# Usage: e2e-share-check.sh CTEST BUILD_FOLDER E2E_FOLDER.
set -euo pipefail
ctest=$1
build=$(realpath "$2")
e2e=$3

# The listing is made in a folder of this test's own that takes in the build's tests, so that the
# log of the run under way stays as it is (as own-home-check.sh lists them).
lister=$(mktemp -d)
trap 'rm -rf "$lister"' EXIT
printf 'subdirs([==[%s]==])\n' "$build" >"$lister/CTestTestfile.cmake"
"$ctest" --test-dir "$lister" --show-only=json-v1 >"$lister/tests.json"
spec=$(sed -n 's/^set(CTEST_RESOURCE_SPEC_FILE "\(.*\)")$/\1/p' "$build"/tests/CTestTestfile.cmake)

python3 - "$lister/tests.json" "$spec" "$e2e" <<'PY'
import json, os, re, sys

tests = json.load(open(sys.argv[1]))["tests"]
e2e = os.path.realpath(sys.argv[3])
problems, checked, cores = [], 0, 0
if os.path.isfile(sys.argv[2]):
    cores = sum(r.get("slots", 1) for r in json.load(open(sys.argv[2]))["local"][0].get("cores", []))
else:
    problems.append("the build names no resource spec file for ctest")

def prints_steps(script, seen=()):
    text = open(script).read()
    sourced = re.findall(r'^\s*source\s.*/([\w.-]+\.sh)"?\s*$', text, re.M)
    return "steps.sh" in sourced or any(
        prints_steps(os.path.join(e2e, name), seen + (script,)) for name in sourced
        if os.path.join(e2e, name) not in seen and name != os.path.basename(script))

for test in tests:
    scripts = [a for a in test.get("command", []) if os.path.dirname(os.path.realpath(a)) == e2e]
    if not scripts:
        continue
    checked += 1
    name = test["name"]
    properties = {p["name"]: p["value"] for p in test.get("properties", [])}
    if not properties.get("TIMEOUT"):
        problems.append(f"{name} has no time limit")
    processors = int(properties.get("PROCESSORS", 1))
    groups = properties.get("RESOURCE_GROUPS", [])
    taken = [r["slots"] for g in groups for r in g["requirements"] if r[".type"] == "cores"]
    if taken != [processors]:
        problems.append(f"{name} takes {taken} of the cores and {processors} -j slots")
    elif processors > cores:
        problems.append(f"{name} takes {processors} cores of the {cores} the resource spec file holds")
    for script in scripts:
        if not prints_steps(os.path.realpath(script)):
            problems.append(f"{name}: {os.path.basename(script)} prints no steps")

for problem in problems:
    print(problem, file=sys.stderr)
print(f"{checked} end-to-end tests checked against {cores} cores")
sys.exit(1 if problems or checked < 2 else 0)
PY
