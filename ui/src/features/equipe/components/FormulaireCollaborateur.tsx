// Formulaire du collaborateur : les champs bruts partent au cœur, qui rogne et vérifie. Nom,
// identifiant, mot de passe et PIN sont vidés après une création réussie ; rôle, numéro et nom
// du Wi-Fi restent.
import { useEffect, useRef, useState, type FormEvent } from 'react';
import type { RoleCollaborateur, SaisieCollaborateur } from '@/shared/donnees/equipe';

export const ROLES_COLLABORATEUR: readonly { code: RoleCollaborateur; libelle: string }[] = [
  { code: 'gestionnaire', libelle: 'Gestionnaire (écriture + suppression + audit)' },
  { code: 'operateur', libelle: 'Opérateur (saisie, sans suppression)' },
  { code: 'lecteur', libelle: 'Lecteur (consultation seule)' },
];

export interface ProprietesFormulaireCollaborateur {
  // Indicatif du pays de l'organisation (« +242 »).
  indicatif: string;
  nomWifi: string;
  definirNomWifi(nom: string): void;
  occupe: boolean;
  creer(saisie: SaisieCollaborateur): Promise<boolean>;
}

const chiffresPin = (v: string) => v.replace(/\D/g, '').slice(0, 6);

export function FormulaireCollaborateur({ indicatif, nomWifi, definirNomWifi, occupe, creer }: ProprietesFormulaireCollaborateur) {
  const [nom, setNom] = useState('');
  const [identifiant, setIdentifiant] = useState('');
  const [motDePasse, setMotDePasse] = useState('');
  const [pin, setPin] = useState('');
  const [role, setRole] = useState<RoleCollaborateur>('operateur');
  const [telephone, setTelephone] = useState(`${indicatif} `);

  // Tant que le numéro n'est que l'indicatif, il suit le pays des paramètres chargés ensuite.
  const indicatifPrecedent = useRef(indicatif);
  useEffect(() => {
    const ancien = `${indicatifPrecedent.current} `;
    indicatifPrecedent.current = indicatif;
    setTelephone((t) => (t === ancien ? `${indicatif} ` : t));
  }, [indicatif]);

  async function soumettre(e: FormEvent) {
    e.preventDefault();
    const cree = await creer({ nomComplet: nom, identifiant, motDePasse, pin, role, telephoneWhatsapp: telephone });
    if (cree) {
      setNom('');
      setIdentifiant('');
      setMotDePasse('');
      setPin('');
    }
  }

  return (
    <form className="section-equipe" aria-labelledby="titre-collab" onSubmit={soumettre} noValidate>
      <h2 id="titre-collab">Créer un collaborateur &amp; générer son invitation (15 min)</h2>
      <div className="grille-equipe">
        <div className="champ">
          <label htmlFor="collab-nom">Nom complet *</label>
          <input id="collab-nom" data-testid="collab-nom" value={nom} onChange={(e) => setNom(e.target.value)} autoComplete="off" />
        </div>
        <div className="champ">
          <label htmlFor="collab-id">Identifiant *</label>
          <input id="collab-id" data-testid="collab-id" value={identifiant} onChange={(e) => setIdentifiant(e.target.value)} autoComplete="off" />
        </div>
        <div className="champ">
          <label htmlFor="collab-mdp">Mot de passe *</label>
          <input
            id="collab-mdp"
            data-testid="collab-mdp"
            type="password"
            placeholder="6 caractères min."
            value={motDePasse}
            onChange={(e) => setMotDePasse(e.target.value)}
            autoComplete="new-password"
          />
        </div>
        <div className="champ">
          <label htmlFor="collab-pin">PIN (6 chiffres) *</label>
          <input
            id="collab-pin"
            data-testid="collab-pin"
            type="password"
            inputMode="numeric"
            maxLength={6}
            value={pin}
            onChange={(e) => setPin(chiffresPin(e.target.value))}
            autoComplete="new-password"
          />
        </div>
        <div className="champ">
          <label htmlFor="collab-role">Rôle</label>
          <select id="collab-role" data-testid="collab-role" value={role} onChange={(e) => setRole(e.target.value as RoleCollaborateur)}>
            {ROLES_COLLABORATEUR.map((r) => (
              <option key={r.code} value={r.code}>
                {r.libelle}
              </option>
            ))}
          </select>
        </div>
        <div className="champ">
          <label htmlFor="collab-whatsapp">N° WhatsApp</label>
          <input id="collab-whatsapp" type="tel" value={telephone} onChange={(e) => setTelephone(e.target.value)} autoComplete="off" />
        </div>
        <div className="champ">
          <label htmlFor="collab-wifi">Nom Wi-Fi</label>
          <input id="collab-wifi" value={nomWifi} onChange={(e) => definirNomWifi(e.target.value)} autoComplete="off" />
        </div>
      </div>
      <button type="submit" className="bouton bouton--primaire" data-testid="btn-creer-collab" disabled={occupe}>
        Créer collaborateur &amp; invitation 15 min
      </button>
    </form>
  );
}
