#!/usr/bin/env bash
# Debian's package checker finds no error and no warning in the package that
# deb_control_test.sh made into FOLDER, and every program is hardened as
# Debian's are (lintian tells that only among its notes).
set -euo pipefail
folder=$1
skip=77

command -v lintian >/dev/null || { echo "skipped: lintian is missing"; exit $skip; }
deb=$(echo "$folder"/telvorant_*.deb)
[ -f "$deb" ] || { echo "FAIL: no package in $folder"; exit 1; }
status=0
report=$(lintian --display-info --fail-on error,warning "$deb" 2>&1) || status=$?
echo "$report"
if [ $status -ne 0 ] || grep -qE '^([EW]: |I: .*hardening-)' <<<"$report"; then
  echo "FAIL: lintian reports errors, warnings or missing hardening (exit status $status)"
  exit 1
fi
