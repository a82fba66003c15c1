// Fil de calcul des empreintes PBKDF2 de repli : 600 000 itérations prennent plus d'une
// seconde sur un téléphone, hors du fil de la page pour qu'elle reste vivante et montre la
// progression.
import { pbkdf2ParTranches } from '@/features/collaborateur/crypto/pbkdf2-tranches';

interface Demande {
  numero: number;
  secret: string;
  selHex: string;
  iterations: number;
}

const portee = self as unknown as { onmessage: ((e: MessageEvent<Demande>) => void) | null; postMessage(m: unknown): void };

portee.onmessage = (e) => {
  const { numero, secret, selHex, iterations } = e.data;
  try {
    const hex = pbkdf2ParTranches(secret, selHex, iterations, (part) => portee.postMessage({ numero, part }));
    portee.postMessage({ numero, hex });
  } catch (erreur) {
    portee.postMessage({ numero, erreur: String(erreur) });
  }
};
