// Fil de calcul des ordres de tri : chaque colonne d'une grande liste triée d'avance, hors du
// fil de la page, pour qu'un clic d'en-tête n'ait plus qu'à relire l'ordre prêt.
import { ordresColonne, type ValeursColonne } from '@/features/modules/domain/ordres-tri';

interface Demande {
  numero: number;
  cle: string;
  colonne: ValeursColonne;
}

const portee = self as unknown as {
  onmessage: ((e: MessageEvent<Demande>) => void) | null;
  postMessage(m: unknown, transfert?: Transferable[]): void;
};

portee.onmessage = (e) => {
  const { numero, cle, colonne } = e.data;
  const { asc, desc } = ordresColonne(colonne);
  portee.postMessage({ numero, cle, asc, desc }, [asc.buffer, desc.buffer]);
};
