#!/usr/bin/env bash
# make-test-certs.sh <dir>
# Certificates for the level-sharing client's TLS tests: a test CA and
# server certificates signed by it (or not), one per case the client must
# accept or refuse. Written into <dir>; nothing here is trusted anywhere else.
#   good        localhost, server auth, valid now
#   wrongname   otherhost instead of localhost
#   selfsigned  localhost, signed by itself
#   expired     valid in 2020 only
#   notyet      valid from 2090
#   clientauth  localhost, for client authentication only
#   rsa1024     localhost with a 1024-bit RSA key
#   untrusted   localhost, signed by another CA whose certificate the server
#               sends along (a whole chain, to a root nobody trusts)
set -euo pipefail
dir="$1"
mkdir -p "$dir/newcerts"
cd "$dir"
: > index.txt
echo 1000 > serial

cat > ca.cnf <<EOF
[ ca ]
default_ca = testca
[ testca ]
dir = .
database = ./index.txt
new_certs_dir = ./newcerts
serial = ./serial
certificate = ./ca.crt
private_key = ./ca.key
default_md = sha256
policy = anything
unique_subject = no
copy_extensions = none
email_in_dn = no
[ anything ]
commonName = supplied
EOF

q() { "$@" >/dev/null 2>&1 || { echo "failed: $*" >&2; exit 1; }; }

q openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.crt -days 30 \
    -subj "/CN=Wuvolo Test CA" -addext "basicConstraints=critical,CA:TRUE" \
    -addext "keyUsage=critical,keyCertSign,cRLSign"

# leaf <name> <cn> <key bits> <extended key usage> [openssl ca date options...]
leaf() {
    local name="$1" cn="$2" bits="$3" eku="$4"
    shift 4
    q openssl req -newkey "rsa:$bits" -nodes -keyout "$name.key" -out "$name.csr" \
        -subj "/CN=$cn"
    printf 'basicConstraints=CA:FALSE\nsubjectAltName=DNS:%s\nextendedKeyUsage=%s\n' \
        "$cn" "$eku" > "$name.ext"
    q openssl ca -batch -config ca.cnf -notext -in "$name.csr" -out "$name.crt" \
        -extfile "$name.ext" "$@"
}

leaf good localhost 2048 serverAuth -days 30
leaf wrongname otherhost 2048 serverAuth -days 30
leaf expired localhost 2048 serverAuth -startdate 20200101000000Z -enddate 20210101000000Z
leaf notyet localhost 2048 serverAuth -startdate 20900101000000Z -enddate 20910101000000Z
leaf clientauth localhost 2048 clientAuth -days 30
leaf rsa1024 localhost 1024 serverAuth -days 30
q openssl req -x509 -newkey rsa:2048 -nodes -keyout selfsigned.key -out selfsigned.crt \
    -days 30 -subj "/CN=localhost" -addext "subjectAltName=DNS:localhost"

q openssl req -x509 -newkey rsa:2048 -nodes -keyout otherca.key -out otherca.crt -days 30 \
    -subj "/CN=Wuvolo Other CA" -addext "basicConstraints=critical,CA:TRUE" \
    -addext "keyUsage=critical,keyCertSign,cRLSign"
q openssl req -newkey rsa:2048 -nodes -keyout untrusted.key -out untrusted.csr -subj "/CN=localhost"
printf 'basicConstraints=CA:FALSE\nsubjectAltName=DNS:localhost\nextendedKeyUsage=serverAuth\n' \
    > untrusted.ext
q openssl x509 -req -in untrusted.csr -CA otherca.crt -CAkey otherca.key -CAcreateserial \
    -days 30 -sha256 -extfile untrusted.ext -out untrusted.leaf
cat untrusted.leaf otherca.crt > untrusted.crt
