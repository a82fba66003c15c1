#!/usr/bin/env bash
# Banc de charge du serveur du réseau local, côte à côte avec nginx servant les mêmes octets
# de snapshot en fichier statique. Pas un test : une mesure, à lancer à la main.
#
#   bench/lan/banc_lan.sh [dossier_de_construction]        (défaut : build)
#   DUREE=30s CONNEXIONS=64 FILS=2 bench/lan/banc_lan.sh build-reseau
#
# Prérequis : wrk, nginx, curl, python3 ; la cible banc_serveur_lan construite
# (cmake --build <dossier> --target banc_serveur_lan).
# Après le passage « mutate », vérifie que chaque changement accepté est dans la file du
# serveur exactement une fois.
set -euo pipefail

ICI="$(cd "$(dirname "$0")" && pwd)"
CONSTRUCTION="${1:-build}"
BINAIRE="$CONSTRUCTION/bench/banc_serveur_lan"
DUREE="${DUREE:-30s}"
CONNEXIONS="${CONNEXIONS:-64}"
FILS="${FILS:-2}"
[ -x "$BINAIRE" ] || { echo "introuvable : $BINAIRE (cmake -S . -B $CONSTRUCTION -DKORVAN_BANCS=ON && cmake --build $CONSTRUCTION --target banc_serveur_lan)" >&2; exit 2; }
for outil in wrk nginx curl python3; do command -v "$outil" >/dev/null || { echo "outil manquant : $outil" >&2; exit 2; }; done

TRAVAIL="$(mktemp -d /tmp/korvan-banc-lan.XXXXXX)"
chmod 755 "$TRAVAIL"
mkdir -p "$TRAVAIL/www" "$TRAVAIL/etat" "$TRAVAIL/nginx-tmp"
NGINX_PID=""
SERVEUR_PID=""
nettoyer() {
  [ -n "$NGINX_PID" ] && kill "$NGINX_PID" 2>/dev/null || true
  if [ -n "$SERVEUR_PID" ]; then echo fin >&"${SERVEUR[1]}" 2>/dev/null || true; wait "$SERVEUR_PID" 2>/dev/null || true; fi
  rm -rf "$TRAVAIL"
}
trap nettoyer EXIT

# --- serveur du réseau local -------------------------------------------------------------------
coproc SERVEUR { "$BINAIRE" "$TRAVAIL/etat"; }
SERVEUR_PID=$SERVEUR_PID
read -r _ PORT <&"${SERVEUR[0]}"
read -r _ JETON <&"${SERVEUR[0]}"
export JETON

curl -sf -H "Authorization: Bearer $JETON" "http://127.0.0.1:$PORT/api/wifi/snapshot" -o "$TRAVAIL/www/snapshot.json"
chmod 644 "$TRAVAIL/www/snapshot.json"
TAILLE=$(stat -c %s "$TRAVAIL/www/snapshot.json")

# --- nginx sur un port libre de la boucle locale, configuration temporaire ---------------------
PORT_NGINX=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1]); s.close()')
cat > "$TRAVAIL/nginx.conf" <<CONF
daemon off;
worker_processes auto;
pid $TRAVAIL/nginx.pid;
error_log $TRAVAIL/nginx-error.log warn;
events { worker_connections 4096; }
http {
  access_log off;
  sendfile on;
  tcp_nopush on;
  keepalive_timeout 0;   # une requête par connexion, comme le serveur mesuré
  client_body_temp_path $TRAVAIL/nginx-tmp/corps;
  proxy_temp_path $TRAVAIL/nginx-tmp/proxy;
  fastcgi_temp_path $TRAVAIL/nginx-tmp/fastcgi;
  uwsgi_temp_path $TRAVAIL/nginx-tmp/uwsgi;
  scgi_temp_path $TRAVAIL/nginx-tmp/scgi;
  types { application/json json; }
  server {
    listen 127.0.0.1:$PORT_NGINX;
    root $TRAVAIL/www;
    location / { add_header Cache-Control no-store; }
  }
}
CONF
nginx -p "$TRAVAIL" -c "$TRAVAIL/nginx.conf" &
NGINX_PID=$!
for _ in $(seq 50); do curl -sf -o /dev/null "http://127.0.0.1:$PORT_NGINX/snapshot.json" && break; sleep 0.1; done
cmp -s <(curl -sf "http://127.0.0.1:$PORT_NGINX/snapshot.json") "$TRAVAIL/www/snapshot.json" || { echo "nginx ne sert pas les mêmes octets" >&2; exit 1; }

# --- mesures -----------------------------------------------------------------------------------
mesurer() {  # nom, puis arguments de wrk
  local nom="$1"; shift
  echo "== $nom" >&2
  wrk -t"$FILS" -c"$CONNEXIONS" -d"$DUREE" --latency "$@" | tee "$TRAVAIL/$nom.txt" >&2
}
mesurer info "http://127.0.0.1:$PORT/api/wifi/info"
mesurer snapshot -H "Authorization: Bearer $JETON" "http://127.0.0.1:$PORT/api/wifi/snapshot"
mesurer nginx-snapshot "http://127.0.0.1:$PORT_NGINX/snapshot.json"
REVISION_AVANT=$(curl -sf "http://127.0.0.1:$PORT/api/wifi/info" | python3 -c 'import json,sys; print(json.load(sys.stdin)["revision"])')
mkdir -p "$TRAVAIL/acceptes"
export SORTIE="$TRAVAIL/acceptes"
mesurer mutate -s "$ICI/mutate.lua" "http://127.0.0.1:$PORT/api/wifi/mutate"

# --- vérification de la file -------------------------------------------------------------------
echo "tirer $TRAVAIL/tirage.json" >&"${SERVEUR[1]}"
read -r _ <&"${SERVEUR[0]}"
python3 - "$TRAVAIL/tirage.json" "$TRAVAIL/acceptes" "$REVISION_AVANT" "$CONNEXIONS" <<'PY'
import glob, json, os, sys
tirage = json.load(open(sys.argv[1]))
file = tirage["mutations"]
base, connexions = int(sys.argv[3]), int(sys.argv[4])
acceptes = []
for chemin in glob.glob(os.path.join(sys.argv[2], "acceptes-*.txt")):
    for ligne in open(chemin):
        revision, op = ligne.split()
        acceptes.append((int(revision), op))
erreurs = []
ops = [m["op_uuid"] for m in file]
if len(set(ops)) != len(ops): erreurs.append("op_uuid en double dans la file")
if tirage["revision"] != base + len(file): erreurs.append("révision finale incohérente")
revisions = [r for r, _ in acceptes]
if len(set(revisions)) != len(revisions): erreurs.append("deux réponses acceptées avec la même révision")
for revision, op in acceptes:
    i = revision - base - 1
    if not 0 <= i < len(file): erreurs.append(f"révision {revision} hors de la file"); continue
    attendu = file[i]
    if op == "-" and attendu["type"] != "delete": erreurs.append(f"révision {revision} : suppression attendue")
    if op != "-" and attendu["op_uuid"] != op: erreurs.append(f"révision {revision} : {op} absent de sa place")
en_vol = len(file) - len(acceptes)
if not 0 <= en_vol <= connexions: erreurs.append(f"{en_vol} changements en file sans réponse lue")
print(f"file : {len(file)} changements, {len(set(ops))} op_uuid distincts ; réponses « acceptée » lues par wrk : "
      f"{len(acceptes)} (toutes retrouvées à leur place) ; en vol à l'arrêt de wrk : {en_vol}")
print("VÉRIFICATION FILE :", "OK (chaque changement accepté une fois)" if not erreurs else "ÉCHEC " + "; ".join(erreurs[:5]))
sys.exit(1 if erreurs else 0)
PY

# --- tableau -----------------------------------------------------------------------------------
resume() {  # nom
  local f="$TRAVAIL/$1.txt"
  local rps p50 p90 p99 non2xx socket
  rps=$(awk '/Requests\/sec/ {print $2}' "$f")
  p50=$(awk '$1=="50%" {print $2}' "$f"); p90=$(awk '$1=="90%" {print $2}' "$f"); p99=$(awk '$1=="99%" {print $2}' "$f")
  non2xx=$(awk '/Non-2xx/ {print $5}' "$f"); socket=$(awk -F'[ ,]+' '/Socket errors/ {print "c"$5" r"$7" w"$9" t"$11}' "$f")
  printf "| %-16s | %10s | %8s | %8s | %8s | %6s | %-18s |\n" "$1" "$rps" "$p50" "$p90" "$p99" "${non2xx:-0}" "${socket:-aucune}"
}
echo
echo "Snapshot : $TAILLE octets ; $CONNEXIONS connexions, $FILS fils wrk, $DUREE par passage."
echo "| passage          |      req/s |      p50 |      p90 |      p99 | non2xx | erreurs socket     |"
echo "|------------------|-----------:|---------:|---------:|---------:|-------:|--------------------|"
for nom in info snapshot nginx-snapshot mutate; do resume "$nom"; done
python3 - "$TRAVAIL/snapshot.txt" "$TRAVAIL/nginx-snapshot.txt" <<'PY'
import re, sys
def rps(f): return float(re.search(r"Requests/sec:\s+([\d.]+)", open(f).read()).group(1))
a, b = rps(sys.argv[1]), rps(sys.argv[2])
print(f"snapshot / nginx : {a/b:.2f} (objectif ≥ 0,50)")
PY
awk '/^(ACCEPTES|IDEMPOTENTS|REFUS)/' "$TRAVAIL/mutate.txt"
