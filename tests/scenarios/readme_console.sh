#!/bin/sh
# README's mapinfo-console example, as a reader copies it: the tree it names is the one the
# README's main command `./run demo` builds (run's demo), and the command runs there. The test
# tree has the same layout, so the example runs with that tree's folder in place of its own.
# usage: readme_console.sh SOURCE_DIR BUILD_DIR
set -u
src=$1 build=$2

example=$(grep -o "printf 'eval NumWindows()\\\\n' | [^\`]*" "$src/README.md" | head -n 1)
if [ -z "$example" ]; then
  echo "README holds no mapinfo-console example"
  exit 1
fi
tree=$(printf '%s\n' "$example" | sed -n 's#.* \([^ /]*\)/apps/mapinfo-console.*#\1#p')
demo_tree=$(sed -n '/^demo()/,/^}/s|.*"\([^"/]*\)/apps/$program".*|\1|p' "$src/run" | head -n 1)
if [ -z "$tree" ] || [ "$tree" != "$demo_tree" ]; then
  printf 'the example uses the tree "%s"; ./run demo builds "%s": %s\n' "$tree" "$demo_tree" "$example"
  exit 1
fi
case "$example" in
  *" $tree/data/sample.wor"*) ;;
  *) printf 'the example opens no workspace of the tree %s: %s\n' "$tree" "$example"; exit 1 ;;
esac

command=$(printf '%s\n' "$example" | sed "s# $tree/# $build/#g")
out=$(cd "$src" && sh -c "$command" 2>&1)
status=$?
printf '%s\n' "$command"
printf '%s\n' "$out"
if [ "$status" -ne 0 ] || ! printf '%s\n' "$out" | grep -qE '^[^a-zA-Z]*[0-9]+'; then
  echo "the example failed (status $status)"
  exit 1
fi
