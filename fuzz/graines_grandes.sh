#!/usr/bin/env bash
# Écrit dans le dossier donné les grandes graines du corpus : corps de plusieurs Mio, très
# imbriqués ou à très nombreux membres. Générées à chaque passage plutôt que gardées dans le
# dépôt. Le premier octet de chaque graine règle la taille des lectures (voir la cible).
set -euo pipefail
dossier="$1"
python3 - "$dossier" <<'PY'
import sys, os
d = sys.argv[1]
jeton = "f" * 64
def requete(chemin, corps, auth=True):
    tete = f"POST {chemin} HTTP/1.1\r\nHost: 127.0.0.1\r\n"
    if auth:
        tete += f"Authorization: Bearer {jeton}\r\n"
    tete += f"Content-Length: {len(corps)}\r\n\r\n"
    return b"\x00" + tete.encode() + corps.encode()
graines = {
    # fiche de 200 000 crochets imbriqués, envoyée par un rôle qui peut écrire
    "grande_imbrication": requete("/api/wifi/mutate",
        '{"op_uuid":"o9","type":"upsert","table":"commandes","record":{"id":"r2","x":' + "[" * 200000 + "]" * 200000 + "}}"),
    # connexion sans jeton de 4 Mio environ, à très nombreux membres
    "connexion_membres": requete("/api/wifi/login",
        "{" + ",".join(f'"m{i}":{i}' for i in range(300000)) + ',"identifiant":"gestion"}', auth=False),
    # fiche à nombreux membres, dont des doublons
    "fiche_membres": requete("/api/wifi/mutate",
        '{"op_uuid":"o8","type":"upsert","table":"commandes","record":{"id":"r3",' +
        ",".join(f'"c{i % 5000}":"{i}"' for i in range(20000)) + "}}"),
}
for nom, octets in graines.items():
    with open(os.path.join(d, nom), "wb") as f:
        f.write(octets[: 4 * 1024 * 1024 + 4096])
PY
