#!/usr/bin/env bash
# Installs what is missing, builds FacetDesk and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
if [ -f build/bin/plugins/ShellFrame.qvllib ]; then
  # Without a file named, the stereo sample movie plays: the main job at once.
  if [ $# -eq 0 ]; then
    set -- "$(bash scripts/make-stereo-sample.sh)" --play
  fi
  exec build/bin/FacetDesk "$@"
fi
# Until the application shell is built, FacetDesk runs the small demo
# application of the launcher's tests in an installation of its own.
echo "FacetDesk: the application shell is not built yet; starting the demo application instead."
demo=build/demo
rm -rf "$demo"
mkdir -p "$demo/plugins"
cp build/bin/FacetDesk build/bin/libModuleHub.so build/bin/libqvlplatform.so "$demo/"
cp build/tests/launcher-fixtures/DemoApplication.qvllib build/tests/launcher-fixtures/DemoGreeter.qvllib "$demo/plugins/"
cat > "$demo/FacetDesk.qvlconfig.xml" <<'XML'
<?xml version="1.0"?>
<qvlconfig version="1">
  <Config>
    <id>com.velquor.test.DemoGreeter/1.0</id>
    <values><key name="Text" value="FacetDesk is running (demo application)"/></values>
  </Config>
</qvlconfig>
XML
exec "$demo/FacetDesk" "$@"
