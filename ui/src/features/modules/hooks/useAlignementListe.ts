// Mode alignement de la liste large : cellule ou en-tête ciblé, portée (cellule ou colonne),
// réglages du module gardés dans les préférences à chaque changement.
import { useCallback, useState } from 'react';
import type { ConfigModule } from '@/shared/modules/types';
import type { Fiche } from '@/shared/donnees/fiche';
import { useDerniere } from '@/shared/react/useDerniere';
import { texteStocke } from '@/features/modules/domain/colonne-montant';
import { enregistrerAlignement, lireAlignement, reinitialiserAlignement } from '@/features/modules/preferences/alignement';
import {
  LIGNE_ENTETE,
  alignementEffectif,
  alignerCellule,
  alignerColonne,
  changerDensite,
  nombreReglages,
  type AlignementCellule,
  type AlignementEffectif,
  type ReglagesAlignement,
} from '@/features/modules/preferences/reglages-alignement';
import type { Stockage } from '@/shared/stockage/stockage';
import type { Portee } from '@/features/modules/components/BarreAlignement';
import type { AlignementDe, CibleAlignement, Colonne } from '@/features/modules/components/TableLarge';

export function useAlignementListe(module: ConfigModule, stockage: Stockage, colonnes: readonly Colonne[], visibles: readonly Fiche[]) {
  const [actif, setActif] = useState(false);
  const [cible, setCible] = useState<CibleAlignement | null>(null);
  const [portee, setPortee] = useState<Portee>('cellule');
  const [reglages, setReglages] = useState<ReglagesAlignement>(() => lireAlignement(stockage, module.id));
  const actifRef = useDerniere(actif);

  // Cibler un en-tête choisit la portée « Colonne », une cellule la portée « Cellule ».
  const choisirCible = useCallback((c: CibleAlignement) => {
    setCible(c);
    setPortee(c.idLigne === LIGNE_ENTETE ? 'colonne' : 'cellule');
  }, []);

  // Double clic sur un en-tête ou une cellule : cible choisie et mode alignement ouvert.
  const activerSur = useCallback(
    (c: CibleAlignement) => {
      choisirCible(c);
      setActif(true);
    },
    [choisirCible],
  );

  const alignement: AlignementDe = useCallback((idLigne, cle, type) => alignementEffectif(reglages, idLigne, cle, type), [reglages]);

  function basculer() {
    if (actif) {
      setActif(false);
      return;
    }
    setActif(true);
    // Sans cible, la première cellule de la première ligne visible.
    const premiere = visibles[0];
    const premiereCle = colonnes[0]?.cle;
    if (cible === null && premiere && premiereCle !== undefined) choisirCible({ idLigne: texteStocke(premiere.id), cle: premiereCle });
  }

  function appliquer(partiel: AlignementCellule) {
    let suivants: ReglagesAlignement;
    if (cible) {
      suivants =
        portee === 'colonne' ? alignerColonne(reglages, cible.cle, partiel) : alignerCellule(reglages, cible.idLigne, cible.cle, partiel);
    } else if (partiel.pad !== undefined) {
      suivants = changerDensite(reglages, partiel.pad);
    } else {
      return;
    }
    setReglages(enregistrerAlignement(stockage, module.id, suivants));
  }

  const colonneCible = cible ? colonnes.find((c) => c.cle === cible.cle) : undefined;
  const rangCible = cible && cible.idLigne !== LIGNE_ENTETE ? visibles.findIndex((f) => texteStocke(f.id) === cible.idLigne) : -1;
  let texteCible = 'Cliquez sur une cellule du tableau';
  if (cible && colonneCible) {
    if (cible.idLigne === LIGNE_ENTETE) texteCible = `En-tête · ${colonneCible.libelle}`;
    else if (rangCible >= 0) texteCible = `Ligne ${rangCible + 1} · ${colonneCible.libelle}`;
  }
  const courant: AlignementEffectif =
    cible && colonneCible
      ? alignementEffectif(reglages, cible.idLigne, cible.cle, colonneCible.champ?.type ?? '')
      : { h: 'left', v: 'middle', pad: reglages.densiteGlobale };

  return {
    actif,
    // Lu par les gestionnaires de clic du tableau, qui ne changent pas avec le mode.
    actifRef,
    cible,
    portee,
    setPortee,
    nombreReglages: nombreReglages(reglages),
    densiteGlobale: reglages.densiteGlobale,
    alignement,
    texteCible,
    courant,
    choisirCible,
    activerSur,
    basculer,
    appliquer,
    reinitialiser() {
      setReglages(reinitialiserAlignement(stockage, module.id));
    },
  };
}

export type AlignementListe = ReturnType<typeof useAlignementListe>;
