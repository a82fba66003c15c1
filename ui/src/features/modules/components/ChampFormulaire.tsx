// Un champ du formulaire : libellé court (« * » si obligatoire, libellé complet et aide en
// infobulle, marque « ? »), éditeur selon le type, aide sous le champ (pas sur téléphone) et
// message de l'enregistrement refusé.
import { memo, useId, useState } from 'react';
import type { ChampModule } from '@/shared/modules/types';
import { estCleTelephone, presenterChamp } from '@/features/modules/domain/presentation-champ';
import { afficherNombreSaisie, formaterMontant, lireNombreSaisi } from '@/features/modules/domain/nombres';
import { ChampDate } from '@/features/modules/components/ChampDate';
import { useSelectionAuFocus } from '@/features/modules/hooks/useSelectionAuFocus';
import { libelleEtoileLiee } from '@/features/modules/domain/libelle-obligatoire';

export interface ProprietesChampFormulaire {
  champ: ChampModule;
  valeur: unknown;
  erreur: string | undefined;
  devise: string;
  paysCode: string;
  telephone: boolean;
  surChangement(cle: string, valeur: unknown): void;
  maintenant: () => Date;
}

function texte(v: unknown): string {
  if (v === undefined || v === null) return '';
  return typeof v === 'string' ? v : String(v);
}

function ChampFormulaireBrut({ champ, valeur, erreur, devise, paysCode, telephone, surChangement, maintenant }: ProprietesChampFormulaire) {
  const id = useId();
  const [focalise, setFocalise] = useState(false);
  const selectionAuFocus = useSelectionAuFocus();
  const cle = champ.cle;

  if (champ.type === 'date') {
    return (
      <ChampDate
        champ={champ}
        devise={devise}
        valeur={texte(valeur)}
        erreurEnregistrement={erreur}
        surChangement={(v) => surChangement(cle, v)}
        maintenant={maintenant}
      />
    );
  }

  const p = presenterChamp(champ, devise, paysCode);
  const idAide = `${id}-aide`;
  const idErreur = `${id}-erreur`;
  const decrit = [!telephone ? idAide : null, erreur ? idErreur : null].filter(Boolean).join(' ') || undefined;
  const communs = {
    id,
    'data-testid': `champ-${cle}`,
    'aria-invalid': erreur !== undefined,
    'aria-describedby': decrit,
  };

  let editeur;
  switch (champ.type) {
    case 'select':
    case 'statut': {
      const v = texte(valeur);
      // Une valeur venue d'un import peut ne pas être parmi les options : elle reste choisie.
      const horsOptions = v !== '' && !champ.options.includes(v);
      editeur = (
        <select {...communs} className="champ-module__saisie" value={v} onChange={(e) => surChangement(cle, e.target.value)}>
          <option value="">Sélectionner...</option>
          {champ.options.map((o) => (
            <option key={o} value={o}>
              {o}
            </option>
          ))}
          {horsOptions && <option value={v}>{v}</option>}
        </select>
      );
      break;
    }
    case 'textarea':
      editeur = (
        <textarea
          {...communs}
          className="champ-module__saisie champ-module__saisie--multiligne"
          rows={3}
          placeholder={p.placeholder}
          value={texte(valeur)}
          onChange={(e) => surChangement(cle, e.target.value)}
        />
      );
      break;
    case 'calcule':
      editeur = (
        <input
          {...communs}
          className="champ-module__saisie champ-module__saisie--calcule"
          type="text"
          readOnly
          tabIndex={-1}
          value={typeof valeur === 'number' ? formaterMontant(valeur, devise) : texte(valeur)}
        />
      );
      break;
    case 'entier':
    case 'montant':
      editeur = (
        <input
          {...communs}
          className="champ-module__saisie champ-module__saisie--nombre"
          type="text"
          inputMode="numeric"
          autoComplete="off"
          placeholder={p.placeholder}
          value={afficherNombreSaisie(valeur, focalise)}
          onPointerDown={selectionAuFocus.onPointerDown}
          onFocus={(e) => {
            selectionAuFocus.onFocus(e);
            setFocalise(true);
          }}
          onBlur={() => {
            selectionAuFocus.onBlur();
            setFocalise(false);
          }}
          onChange={(e) => surChangement(cle, lireNombreSaisi(e.target.value))}
        />
      );
      break;
    default:
      editeur = (
        <input
          {...communs}
          className="champ-module__saisie"
          type={estCleTelephone(cle) ? 'tel' : 'text'}
          inputMode={estCleTelephone(cle) ? 'tel' : undefined}
          placeholder={p.placeholder}
          value={texte(valeur)}
          onChange={(e) => surChangement(cle, e.target.value)}
        />
      );
  }

  return (
    <div className="champ-module">
      <div className="champ-module__tete">
        <label className="champ-module__libelle" htmlFor={id} title={p.infobulle}>
          {libelleEtoileLiee(p.libelleSaisie)}
        </label>
        <span className="champ-module__aide-marque" title={p.aide} aria-hidden="true">
          ?
        </span>
      </div>
      {editeur}
      {!telephone && (
        <p className="champ-module__aide" id={idAide} data-testid={`hint-${cle}`}>
          {p.aide}
        </p>
      )}
      {erreur !== undefined && (
        <p className="champ-module__erreur" id={idErreur} role="alert">
          {erreur}
        </p>
      )}
    </div>
  );
}

// Le formulaire redessine tous ses champs à chaque frappe ; seul celui qui change (et les
// champs calculés) refait son rendu.
export const ChampFormulaire = memo(ChampFormulaireBrut);
