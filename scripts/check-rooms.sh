#!/usr/bin/env bash
# Rooms of a source folder include only rooms below them. Each line of ROOMS names a folder of
# src/ and its rooms from the bottom up; files in the folder itself stand above every room.
# Prints each include that runs upward and fails on any.
set -euo pipefail
cd "$(dirname "$0")/.."

ROOMS=(
    "core: text data tools"
    "platform/grid: model editors controller views export layouts xlsx"
    "forms: base opening prompts list ado documents tools"
    "output: values print export mail text layout legacy"
    "reporting: definitions routines windows"
)

bad=0
for line in "${ROOMS[@]}"; do
    folder=${line%%:*}
    read -r -a order <<<"${line#*:}"
    rank() {
        local i
        for i in "${!order[@]}"; do
            [ "${order[$i]}" = "$1" ] && { echo "$i"; return; }
        done
        echo ""
    }
    for i in "${!order[@]}"; do
        room=${order[$i]}
        [ -d "src/$folder/$room" ] || { echo "src/$folder/$room: no such room" >&2; bad=1; continue; }
        while IFS= read -r hit; do
            file=${hit%%:*}
            rest=${hit#*:}
            file="$file:${rest%%:*}"
            text=${rest#*:}
            target=$(sed -E "s|.*#include \"$folder/([^/\"]+)/.*|\\1|" <<<"$hit")
            if [[ "$hit" =~ \#include\ \"$folder/[^/\"]+\.h\" ]]; then
                echo "$file: includes a file of src/$folder outside its rooms: $text"
                bad=1
                continue
            fi
            r=$(rank "$target")
            if [ -z "$r" ]; then
                echo "$file: includes an unknown room '$target': $text"
                bad=1
            elif [ "$r" -gt "$i" ]; then
                echo "$file: room '$room' includes the higher room '$target': $text"
                bad=1
            fi
        done < <(grep -rnH "#include \"$folder/" "src/$folder/$room" --include='*.h' --include='*.cpp' || true)
    done
done
if [ "$bad" -ne 0 ]; then
    echo "An include runs from a lower room to a higher one (see above)." >&2
    exit 1
fi
