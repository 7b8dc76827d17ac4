# Sourced by each fuzzer's run.sh, which sets before calling these:
#   sources   the fuzzer and the code it reads with
#   headers   the headers they include, so that a change rebuilds the binary
#   includes  the folders to include from
#   binary    the fuzzer to build; its folder holds the corpus that grows
#             from run to run, and any crash input
#   mocs      (may be left unset) headers of QObject classes among the
#             sources, run through moc into the binary's folder

# fuzz_build: builds the binary with clang (libFuzzer, AddressSanitizer,
# UndefinedBehaviorSanitizer) when it is missing or older than a source.
fuzz_build() {
    local cxx="" candidate source needs_build=0 flags=()
    for candidate in clang++ clang++-14; do
        if command -v "$candidate" >/dev/null; then
            cxx=$candidate
            break
        fi
    done
    if [[ -z "$cxx" ]]; then
        echo "fuzz: clang++ not found; install clang and libclang-rt-14-dev (scripts/deps.sh --test does)" >&2
        exit 1
    fi
    mkdir -p "$(dirname "$binary")/corpus"
    [[ -x "$binary" ]] || needs_build=1
    for source in "${sources[@]}" "${headers[@]}"; do
        [[ "$source" -nt "$binary" ]] && needs_build=1
    done
    for source in ${mocs[@]+"${mocs[@]}"}; do
        [[ "$source" -nt "$binary" ]] && needs_build=1
    done
    [[ $needs_build -eq 1 ]] || return 0
    for source in "${includes[@]}"; do
        flags+=(-I"$source")
    done
    local moc generated=()
    moc=$(pkg-config --variable=libexecdir Qt6Core)/moc
    for source in ${mocs[@]+"${mocs[@]}"}; do
        generated+=("$(dirname "$binary")/moc_$(basename "${source%.h}").cpp")
        if ! "$moc" "$source" -o "${generated[-1]}"; then
            echo "fuzz: moc failed on $source" >&2
            exit 1
        fi
    done
    echo "fuzz: building $binary with $cxx"
    # shellcheck disable=SC2046 # pkg-config output is meant to split
    if ! "$cxx" -std=c++17 -g -O1 -fPIC -fno-omit-frame-pointer \
        -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
        "${flags[@]}" $(pkg-config --cflags Qt6Core) \
        "${sources[@]}" ${generated[@]+"${generated[@]}"} $(pkg-config --libs Qt6Core) -o "$binary"; then
        echo "fuzz: build failed; libFuzzer and the sanitizers need libclang-rt-14-dev" >&2
        exit 1
    fi
}

# fuzz_run SECONDS MAX_LEN DICTIONARY SEEDS: runs the binary on its corpus
# and the seeds, in place of this shell.
fuzz_run() {
    local out
    out=$(dirname "$binary")
    echo "fuzz: running for $1 s"
    exec "$binary" -max_total_time="$1" -timeout=10 -rss_limit_mb=2048 -max_len="$2" \
        -dict="$3" -artifact_prefix="$out/" -print_final_stats=1 \
        "$out/corpus" "$4"
}
