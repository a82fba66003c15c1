# Suites nommées et comptées, à sourcer : « etape NOM COMMANDE… » lance, chronomètre et compte
# ($reussies, $echouees) ; une suite en échec n'arrête pas les suivantes.
reussies=0
echouees=0
etape() {
  local nom="$1"; shift
  local debut=$SECONDS
  echo "=== $nom"
  if "$@"; then
    reussies=$((reussies + 1)); echo "=== $nom : réussi ($((SECONDS - debut)) s)"
  else
    echouees=$((echouees + 1)); echo "=== $nom : ÉCHEC ($((SECONDS - debut)) s)"
  fi
}
