#!/bin/bash
# Makes a new self-signed TLS pair for the board, named by its one argument (an IP address or a host
# name), in the files beside this script that the installation names in tk_http: https.key (the
# private key, mode 0600) and https.crt, with the request tovakserverIP.csr beside them. The
# certificate takes the extensions of the section [ v3_req ] of openssl.cnf here when the file has
# one (the system area writes it), otherwise basicConstraints CA:FALSE and the argument as its
# subjectAltName. The old pair stays until the new one is whole; the listener reads the new pair at
# the daemon's next start. Exits non-zero, with the old pair in place, when openssl fails.
set -euo pipefail

subject=${1:?usage: $0 <address or host name>}
case "$subject" in
	-*|*[!A-Za-z0-9.:-]*) echo "not an address or host name: $subject" >&2; exit 2 ;;
esac
dir=$(cd "$(dirname "$0")" && pwd)
umask 077
work=$(mktemp -d "$dir/.new-pair.XXXXXX")
trap 'rm -rf "$work"' EXIT

if [[ "$subject" =~ ^[0-9.]+$ || "$subject" == *:* ]]; then
	alternative="IP:$subject"
else
	alternative="DNS:$subject"
fi
if [ -f "$dir/openssl.cnf" ] && grep -Eq '^[[:space:]]*\[[[:space:]]*v3_req[[:space:]]*\]' "$dir/openssl.cnf"; then
	extensions=("$dir/openssl.cnf")
else
	printf '[ v3_req ]\nbasicConstraints = CA:FALSE\nsubjectAltName = %s\n' "$alternative" > "$work/extensions.cnf"
	extensions=("$work/extensions.cnf")
fi

openssl req -new -newkey rsa:2048 -nodes -subj "/CN=$subject" \
	-keyout "$work/https.key" -out "$work/tovakserverIP.csr" 2>"$work/errors" || { cat "$work/errors" >&2; exit 1; }
openssl x509 -req -days 825 -in "$work/tovakserverIP.csr" -signkey "$work/https.key" \
	-extfile "${extensions[0]}" -extensions v3_req -out "$work/https.crt" 2>"$work/errors" || { cat "$work/errors" >&2; exit 1; }
chmod 600 "$work/https.key"
chmod 644 "$work/https.crt" "$work/tovakserverIP.csr"
sync "$work/https.key" "$work/https.crt" "$work/tovakserverIP.csr" 2>/dev/null || true
mv -f "$work/tovakserverIP.csr" "$dir/tovakserverIP.csr"
mv -f "$work/https.key" "$dir/https.key"
mv -f "$work/https.crt" "$dir/https.crt"
