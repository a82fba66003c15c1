#!/usr/bin/env bash
# Banc : corps de connexion de 4 Mio envoyés en boucle pendant qu'on mesure la latence de
# /api/wifi/info. Pas un test : une mesure, à lancer à la main. Les corps lourds sont analysés
# hors du verrou du serveur ; /api/wifi/info ne doit pas les attendre.
#
#   bench/lan/banc_corps_lourds.sh [dossier_de_construction]      (défaut : build)
#   DUREE=10 ENVOYEURS=4 bench/lan/banc_corps_lourds.sh build
#
# Deux formes de corps, chacune proche de 4 Mio :
#   membres  : un objet de quelque 400 000 membres (au-delà de la borne de membres : refusé 400)
#   tableau  : un objet dont un membre est un tableau d'objets, dans les bornes (analysé en
#              entier, puis refusé par la route : 401, puis 429 une fois le frein engagé)
# Prérequis : python3 ; la cible banc_serveur_lan construite.
set -euo pipefail

CONSTRUCTION="${1:-build}"
BINAIRE="$CONSTRUCTION/bench/banc_serveur_lan"
DUREE="${DUREE:-10}"
ENVOYEURS="${ENVOYEURS:-4}"
[ -x "$BINAIRE" ] || { echo "introuvable : $BINAIRE (cmake -S . -B $CONSTRUCTION -DKORVAN_BANCS=ON && cmake --build $CONSTRUCTION --target banc_serveur_lan)" >&2; exit 2; }
command -v python3 >/dev/null || { echo "outil manquant : python3" >&2; exit 2; }

TRAVAIL="$(mktemp -d /tmp/korvan-banc-corps.XXXXXX)"
SERVEUR_PID=""
nettoyer() {
  if [ -n "$SERVEUR_PID" ]; then echo fin >&"${SERVEUR[1]}" 2>/dev/null || true; wait "$SERVEUR_PID" 2>/dev/null || true; fi
  rm -rf "$TRAVAIL"
}
trap nettoyer EXIT

coproc SERVEUR { "$BINAIRE" "$TRAVAIL" 2>"$TRAVAIL/stderr.txt"; }
SERVEUR_PID=$SERVEUR_PID
read -r _ PORT <&"${SERVEUR[0]}"
read -r _ _JETON <&"${SERVEUR[0]}"

python3 - "$PORT" "$DUREE" "$ENVOYEURS" <<'PY'
import json, socket, statistics, sys, threading, time

port, duree, envoyeurs = int(sys.argv[1]), float(sys.argv[2]), int(sys.argv[3])
CIBLE = 4 * 1024 * 1024 - 64

def corps_membres():
    morceaux, taille, i = [], 2, 0
    while True:
        m = f'"m{i}":{i}'
        if taille + len(m) + 1 > CIBLE: break
        morceaux.append(m); taille += len(m) + 1; i += 1
    return ("{" + ",".join(morceaux) + "}").encode(), i

def corps_tableau():
    element = json.dumps({f"c{k}": k for k in range(10)}, separators=(",", ":"))
    n = (CIBLE - 64) // (len(element) + 1)
    texte = '{"identifiant":"banc-inconnu","pin_hash_hex":"00","liste":[' + ",".join([element] * n) + "]}"
    return texte.encode(), n

def echanger(methode, chemin, corps=b""):
    s = socket.create_connection(("127.0.0.1", port), timeout=30)
    tete = f"{methode} {chemin} HTTP/1.1\r\nHost: x\r\nContent-Length: {len(corps)}\r\nConnection: close\r\n\r\n"
    s.sendall(tete.encode() + corps)
    recu = b""
    while True:
        b = s.recv(65536)
        if not b: break
        recu += b
    s.close()
    return int(recu.split(b" ", 2)[1]) if recu else 0

def sonder(arret, mesures):
    while not arret.is_set():
        debut = time.perf_counter()
        statut = echanger("GET", "/api/wifi/info")
        mesures.append(((time.perf_counter() - debut) * 1000, statut))
        time.sleep(0.01)

def envoyer(arret, corps, resultats):
    while not arret.is_set():
        debut = time.perf_counter()
        statut = echanger("POST", "/api/wifi/login", corps)
        resultats.append(((time.perf_counter() - debut) * 1000, statut))

def centiles(valeurs):
    v = sorted(valeurs)
    if not v: return "aucune mesure"
    q = lambda p: v[min(len(v) - 1, int(p * len(v)))]
    return f"n={len(v)} p50={q(0.5):.2f} ms p90={q(0.9):.2f} ms p99={q(0.99):.2f} ms max={v[-1]:.2f} ms"

def passage(nom, corps):
    arret, mesures, resultats = threading.Event(), [], []
    fils = [threading.Thread(target=sonder, args=(arret, mesures))]
    if corps is not None:
        fils += [threading.Thread(target=envoyer, args=(arret, corps, resultats)) for _ in range(envoyeurs)]
    for f in fils: f.start()
    time.sleep(duree)
    arret.set()
    for f in fils: f.join()
    print(f"== {nom}")
    print(f"   /api/wifi/info : {centiles([m for m, _ in mesures])} ; statuts {sorted(set(s for _, s in mesures))}")
    if corps is not None:
        statuts = {}
        for _, s in resultats: statuts[s] = statuts.get(s, 0) + 1
        print(f"   corps lourds ({len(corps)} octets, {envoyeurs} envoyeurs) : {centiles([m for m, _ in resultats])} ;"
              f" statuts {statuts}")

membres, n_membres = corps_membres()
tableau, n_elements = corps_tableau()
print(f"durée {duree:.0f} s par passage ; corps « membres » : {n_membres} membres ; corps « tableau » : {n_elements} objets")
passage("à vide", None)
passage("membres", membres)
passage("tableau", tableau)
PY
echo "stderr du serveur (journal du frein) :"
cat "$TRAVAIL/stderr.txt"
