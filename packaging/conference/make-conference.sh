#!/bin/bash
# 会議全体の一覧のためのブローカー一式と、各会場・本部に渡すファイルを作ります。
# Makes what a conference's broker needs and the files to hand to each room
# and to the organisers' office.
#
#   make-conference.sh --host HOST [--host HOST2 ...] --id CONFERENCE-ID
#                      [--out FOLDER] [--port PORT] [--days DAYS]
#                      [--installed-in BROKER-FOLDER] ROOM...
#
#   make-conference.sh --host 192.168.10.5 --id jsai2027 "A会場" "B会場" "C会場"
#
# In FOLDER (default ./conference-ID):
#   broker/          for the broker's machine: mosquitto.conf, ca.crt,
#                    server.crt, server.key, passwd, aclfile
#   ca/              the CA's key: keep it to yourself; nobody needs it to connect
#   rooms/ROOM/      for ROOM's laptop: conference.ini, password, ca.crt
#   overview/        for the organisers' screen: conference.ini, password, ca.crt
#
# broker/mosquitto.conf names the files beside it; with --installed-in it
# names them in BROKER-FOLDER instead (/etc/mosquitto/tavrin for Debian's
# mosquitto service), where broker/ is to be copied.
#
# The first --host is the name the rooms connect to; every --host (a name or
# an IP address) is in the broker certificate's subjectAltName. Passwords
# are random, written only into the 0600 password files and, hashed, into
# passwd. They are handed to mosquitto_passwd -b on its command line, which
# other users of this machine could see for that moment: run this on the
# organisers' own computer.
set -euo pipefail
export LC_ALL=C.UTF-8 # ${#name} counts characters, not bytes
umask 077

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
hosts=()
id=
out=
port=8883
days=90
rooms=()
installed_in=

die() {
    echo "make-conference.sh: $*" >&2
    exit 1
}

usage() {
    sed -n '6,10p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//' >&2
    exit 2
}

while [[ $# -gt 0 ]]; do
    case $1 in
    --host) [[ $# -ge 2 ]] || usage; hosts+=("$2"); shift 2 ;;
    --id) [[ $# -ge 2 ]] || usage; id=$2; shift 2 ;;
    --out) [[ $# -ge 2 ]] || usage; out=$2; shift 2 ;;
    --port) [[ $# -ge 2 ]] || usage; port=$2; shift 2 ;;
    --days) [[ $# -ge 2 ]] || usage; days=$2; shift 2 ;;
    --installed-in) [[ $# -ge 2 ]] || usage; installed_in=${2%/}; shift 2 ;;
    -h | --help) usage ;;
    --) shift; rooms+=("$@"); break ;;
    -*) die "unknown option $1" ;;
    *) rooms+=("$1"); shift ;;
    esac
done

# One level of an MQTT topic, as the timer accepts it: 1 to 64 characters,
# no / + #, no control character, not starting with $, no space at either end.
topic_level() {
    local name=$1
    [[ -n $name && ${#name} -le 64 ]] || return 1
    [[ $name != *[/+#]* && $name != \$* ]] || return 1
    [[ $name != *[[:cntrl:]]* ]] || return 1
    [[ $name != [[:space:]]* && $name != *[[:space:]] ]] || return 1
}

[[ ${#hosts[@]} -gt 0 ]] || die "--host is missing (the broker's name or IP address as the rooms reach it)"
[[ -n $id ]] || usage
[[ ${#rooms[@]} -gt 0 ]] || die "no room named"
topic_level "$id" || die "the conference id \"$id\" cannot be a topic level"
[[ $port =~ ^[0-9]+$ ]] && ((port >= 1 && port <= 65535)) || die "--port $port is no port"
[[ $days =~ ^[0-9]+$ ]] && ((days >= 1)) || die "--days $days is no number of days"
[[ -z $installed_in || ( $installed_in == /* && $installed_in != *[\|[:space:]]* ) ]] \
    || die "--installed-in needs an absolute folder without spaces"
for host in "${hosts[@]}"; do
    [[ $host =~ ^[A-Za-z0-9.:-]+$ ]] || die "the host \"$host\" is no host name or IP address"
done
declare -A seen=()
for room in "${rooms[@]}"; do
    topic_level "$room" || die "the room \"$room\" cannot be a topic level (1 to 64 characters, no / + #, ...)"
    [[ -z ${seen[$room]:-} ]] || die "the room \"$room\" is named twice"
    seen[$room]=1
done
for tool in openssl mosquitto_passwd; do
    command -v "$tool" >/dev/null || die "$tool is not installed (apt install openssl mosquitto)"
done

out=${out:-conference-$id}
[[ ! -e $out ]] || die "$out exists already; give a new folder with --out"
mkdir -p "$out"/{broker,ca,rooms,overview}
out=$(cd "$out" && pwd)
broker=$out/broker

# 24 random bytes, as 32 characters of letters, digits, - and _.
new_password() {
    head -c 24 /dev/urandom | base64 | tr '+/' '-_'
}

quiet() {
    local log
    if ! log=$("$@" 2>&1); then
        echo "$log" >&2
        die "$1 failed"
    fi
}

# The CA, and the broker's certificate signed by it.
subject_alt_names=()
for host in "${hosts[@]}"; do
    if [[ $host =~ ^[0-9.]+$ || $host == *:* ]]; then
        subject_alt_names+=("IP:$host")
    else
        subject_alt_names+=("DNS:$host")
    fi
done
quiet openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days "$days" \
    -subj "/CN=Tavrin conference CA" -addext "basicConstraints=critical,CA:TRUE" \
    -addext "keyUsage=critical,keyCertSign,cRLSign" -keyout "$out/ca/ca.key" -out "$out/ca/ca.crt"
quiet openssl req -new -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -subj "/CN=${hosts[0]}" \
    -keyout "$broker/server.key" -out "$out/ca/server.csr"
printf '%s\n' "subjectAltName=$(IFS=,; echo "${subject_alt_names[*]}")" "basicConstraints=CA:FALSE" \
    "keyUsage=critical,digitalSignature,keyEncipherment" "extendedKeyUsage=serverAuth" >"$out/ca/server.ext"
quiet openssl x509 -req -in "$out/ca/server.csr" -CA "$out/ca/ca.crt" -CAkey "$out/ca/ca.key" \
    -CAcreateserial -days "$days" -extfile "$out/ca/server.ext" -out "$broker/server.crt"
cp "$out/ca/ca.crt" "$broker/ca.crt"

# The broker's settings: the example with its paths in the broker's folder.
sed -e "/^[^#]/s|/etc/mosquitto/tavrin/|${installed_in:-$broker}/|g" -e "s|^listener 8883$|listener $port|" \
    "$here/mosquitto.conf" >"$broker/mosquitto.conf"

# One client's folder: its settings file, its password file, the CA.
hand_out() {
    local folder=$1 user=$2 room=$3 password
    password=$(new_password)
    quiet mosquitto_passwd -b "$broker/passwd" "$user" "$password"
    printf '%s\n' "$password" >"$folder/password"
    cp "$out/ca/ca.crt" "$folder/ca.crt"
    {
        echo "; Tavrin: tavrin --conference=THIS-FILE (a room) or --overview=THIS-FILE (the office)"
        echo "[conference]"
        echo "host=${hosts[0]}"
        echo "port=$port"
        echo "tls=true"
        echo "cafile=ca.crt"
        echo "user=$user"
        echo "passwordfile=password"
        echo "id=$id"
        [[ -z $room ]] || echo "room=$room"
    } >"$folder/conference.ini"
    chmod 600 "$folder/password"
    chmod 644 "$folder/conference.ini" "$folder/ca.crt"
}

: >"$broker/passwd"
{
    echo "# Tavrin conference \"$id\": who may read and write which topic."
    echo "# 会議「$id」で、誰がどのトピックを読み書きできるか。"
    echo "# 本部はすべての会場の状態を読み、お知らせを書きます。"
    echo "# The organisers' overview reads every room's state and writes notices."
    echo "user overview"
    echo "topic read tavrin/$id/+/state"
    echo "topic write tavrin/$id/+/notice"
} >"$broker/aclfile"
hand_out "$out/overview" overview ""

n=0
for room in "${rooms[@]}"; do
    n=$((n + 1))
    user=$(printf 'room-%02d' "$n")
    mkdir "$out/rooms/$room"
    hand_out "$out/rooms/$room" "$user" "$room"
    {
        echo
        echo "# $room: 自分の状態を書き、自分へのお知らせを読むだけ。"
        echo "# $room: writes its own state, reads its own notices."
        echo "user $user"
        echo "topic write tavrin/$id/$room/state"
        echo "topic read tavrin/$id/$room/notice"
    } >>"$broker/aclfile"
done
chmod 644 "$broker/mosquitto.conf" "$broker/ca.crt" "$broker/server.crt" "$broker/aclfile"

if [[ -n $installed_in ]]; then
    start="copy it to $installed_in, then mosquitto -c $installed_in/mosquitto.conf"
else
    start="mosquitto -c $broker/mosquitto.conf"
fi
cat <<TEXT
Made in $out:
  broker/     the broker: $start
  overview/   for the organisers' screen: tavrin --overview=overview/conference.ini
  rooms/*/    one folder per room: tavrin --conference=rooms/ROOM/conference.ini
  ca/         the CA's key: keep it, hand it to nobody
Copy each folder to its computer as it is; the password file must stay
readable by its owner only (chmod 600 password).
TEXT
