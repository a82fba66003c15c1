// Essais sous AddressSanitizer : fontconfig garde dans ses caches (motifs et ensembles de
// polices, partagés avec pango) des blocs que LeakSanitizer ne voit plus ; ce ne sont pas des
// fuites du programme (mémoire stable sur mille rendus). Lié aux seuls essais qui rendent.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\nleak:libpango\nleak:libharfbuzz.so\n";
}
