// Lecture d'un fichier choisi par l'utilisateur : Blob.text / Blob.arrayBuffer, ou FileReader
// là où ils manquent. Un échec de lecture rejette la promesse.
function lire<T>(fichier: Blob, mode: 'texte' | 'octets', convertir: (resultat: FileReader['result']) => T): Promise<T> {
  return new Promise((resoudre, rejeter) => {
    const lecteur = new FileReader();
    lecteur.onload = () => resoudre(convertir(lecteur.result));
    lecteur.onerror = () => rejeter(lecteur.error ?? new Error('lecture impossible'));
    if (mode === 'texte') lecteur.readAsText(fichier, 'utf-8');
    else lecteur.readAsArrayBuffer(fichier);
  });
}

export function lireTexteFichier(fichier: Blob): Promise<string> {
  if (typeof fichier.text === 'function') return fichier.text();
  return lire(fichier, 'texte', (r) => (typeof r === 'string' ? r : ''));
}

export async function lireOctetsFichier(fichier: Blob): Promise<Uint8Array> {
  if (typeof fichier.arrayBuffer === 'function') return new Uint8Array(await fichier.arrayBuffer());
  return lire(fichier, 'octets', (r) => new Uint8Array(r instanceof ArrayBuffer ? r : new ArrayBuffer(0)));
}
