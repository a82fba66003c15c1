// Écran « Rejoindre l'équipe » d'un appareil collaborateur : onglet du code d'invitation, puis
// connexion (identifiant, mot de passe, PIN) avec, au premier accès, le bloc de
// personnalisation obligatoire. Les empreintes sont calculées sur l'appareil ; hors contexte
// sûr, le calcul de repli annonce sa progression.
import { useId, useState, type FormEvent, type ReactNode } from 'react';
import type { ClientWifi, MembresLogin } from '@/shared/reseau-local/client-wifi';
import type { Derivateur } from '@/features/collaborateur/crypto/empreinte';
import {
  MESSAGES_REJOINDRE,
  chiffres,
  controlerApresSel,
  controlerAvantSel,
  estSixChiffres,
  lireReponseRejoindre,
  lireReponseSel,
  messageInvitationValidee,
  normaliserIdentifiant,
  planEmpreintes,
  type SaisieConnexion,
} from '@/features/collaborateur/domain/saisie-rejoindre';
import { lireCompte, type Compte } from '@/shared/comptes/compte';
import { Icone } from '@/shared/icone/Icone';
import { NOM_PRODUIT } from '@/shared/produit';
import '@/features/collaborateur/components/collaborateur.css';

export interface ProprietesEcranRejoindre {
  client: ClientWifi;
  derivateur: Derivateur;
  libelleAppareil: string;
  selNeuf: () => string;
  structureNom?: string | undefined;
  inviteParam: string;
  // Raison de la dernière fin de session.
  messageRejoindre: string;
  // Identifiant de la dernière session de cette fenêtre : la connexion s'ouvre avec lui, il ne
  // reste que les secrets à saisir.
  identifiantConnu?: string | undefined;
  surConnecte: (jeton: string, compte: Compte, structure: unknown) => void;
  // Bloc des changements en attente (file hors ligne), montré sous le formulaire.
  blocFile?: ReactNode;
}

type Onglet = 'code' | 'connexion';

interface EtatCompte {
  sel: string | null;
  aMotDePasse: boolean;
  premierAcces: boolean;
  codeValide: string;
  nomComplet: string;
}

const COMPTE_INCONNU: EtatCompte = { sel: null, aMotDePasse: true, premierAcces: false, codeValide: '', nomComplet: '' };

export function EcranRejoindreEquipe(p: ProprietesEcranRejoindre) {
  const id = useId();
  // Un identifiant connu vient d'une session ouverte dans cette fenêtre : l'invitation de
  // l'adresse, s'il y en a une, a déjà servi (elle reste sous son onglet).
  const reprise = p.identifiantConnu !== undefined && p.identifiantConnu !== '';
  const [onglet, setOnglet] = useState<Onglet>(reprise ? 'connexion' : 'code');
  const [code, setCode] = useState(() => chiffres(p.inviteParam));
  const [compte, setCompte] = useState<EtatCompte>(COMPTE_INCONNU);
  const [saisie, setSaisie] = useState<SaisieConnexion>({
    identifiant: reprise ? (p.identifiantConnu ?? '') : '',
    mdp: '',
    pin: '',
    nouveauMdp: '',
    confirmationMdp: '',
    nouveauPin: '',
    confirmationPin: '',
  });
  const [info, setInfo] = useState('');
  const [erreur, setErreur] = useState(p.messageRejoindre);
  const [attente, setAttente] = useState(false);
  // Part du calcul des empreintes faite (0 à 1), null hors calcul.
  const [progression, setProgression] = useState<number | null>(null);

  const changer = (cle: keyof SaisieConnexion, valeur: string) => setSaisie((s) => ({ ...s, [cle]: valeur }));

  function choisirConnexionDirecte() {
    setOnglet('connexion');
    setCompte(COMPTE_INCONNU);
  }

  async function verifierCode(e: FormEvent) {
    e.preventDefault();
    if (attente) return;
    if (!estSixChiffres(code)) {
      setErreur(MESSAGES_REJOINDRE.codeInvalide);
      return;
    }
    setAttente(true);
    setErreur('');
    const r = await p.client.rejoindre(code, p.libelleAppareil);
    setAttente(false);
    if (!r.reseau) {
      setErreur(MESSAGES_REJOINDRE.reseauRejoindre);
      return;
    }
    const lu = lireReponseRejoindre(r.corps);
    if (!lu.ok) {
      setErreur(lu.message);
      return;
    }
    const c = lu.valeur;
    setCompte({ sel: c.sel, aMotDePasse: c.aMotDePasse, premierAcces: c.premierAcces, codeValide: code, nomComplet: c.nomComplet });
    setSaisie((s) => ({ ...s, identifiant: c.identifiant }));
    setInfo(messageInvitationValidee(c));
    setOnglet('connexion');
  }

  async function seConnecter(e: FormEvent) {
    e.preventDefault();
    if (attente) return;
    const avant = controlerAvantSel(saisie);
    if (avant) {
      setErreur(avant);
      return;
    }
    setErreur('');
    setAttente(true);
    try {
      let etat = compte;
      if (etat.sel === null) {
        const r = await p.client.sel(saisie.identifiant);
        if (!r.reseau) {
          setErreur(MESSAGES_REJOINDRE.reseauConnexion);
          return;
        }
        const lu = lireReponseSel(r.corps);
        if (!lu.ok) {
          setErreur(lu.message);
          return;
        }
        etat = { ...etat, sel: lu.valeur.sel, aMotDePasse: lu.valeur.aMotDePasse, premierAcces: lu.valeur.premierAcces };
        setCompte(etat);
        if (lu.valeur.premierAcces && (saisie.nouveauMdp === '' || saisie.nouveauPin === '')) {
          setErreur(MESSAGES_REJOINDRE.premierAccesDetecte);
          return;
        }
      }
      const apres = controlerApresSel(saisie, etat.aMotDePasse, etat.premierAcces);
      if (apres) {
        setErreur(apres);
        return;
      }
      const plan = planEmpreintes(saisie, etat.sel!, etat.aMotDePasse, etat.premierAcces, p.selNeuf);
      const calculs = [plan.pin, plan.mdp, plan.nouveauPin, plan.nouveauMdp];
      const total = calculs.filter((c) => c !== null).length;
      let faits = 0;
      setProgression(0);
      const empreinte = async (c: [string, string] | null): Promise<string> => {
        if (c === null) return '';
        const hex = await p.derivateur.deriver(c[0], c[1], (part) => setProgression((faits + part) / total));
        faits++;
        return hex;
      };
      const membres: MembresLogin = {
        identifiant: normaliserIdentifiant(saisie.identifiant),
        pin_hash_hex: await empreinte(plan.pin),
        mot_de_passe_hash_hex: await empreinte(plan.mdp),
        code_invite: etat.codeValide,
        nouveau_sel_hex: plan.nouveauSel,
        nouveau_pin_hash_hex: await empreinte(plan.nouveauPin),
        nouveau_mdp_hash_hex: await empreinte(plan.nouveauMdp),
        device_label: p.libelleAppareil,
      };
      setProgression(null);
      const r = await p.client.login(membres);
      if (!r.reseau) {
        setErreur(MESSAGES_REJOINDRE.reseauConnexion);
        return;
      }
      const c = lireCompte(r.corps.compte);
      const jeton = r.corps.token;
      if (r.corps.ok !== true || typeof jeton !== 'string' || jeton === '' || !c) {
        setErreur(typeof r.corps.erreur === 'string' && r.corps.erreur !== '' ? r.corps.erreur : MESSAGES_REJOINDRE.connexionRefusee);
        return;
      }
      p.surConnecte(jeton, c, r.corps.structure);
    } catch {
      setErreur(MESSAGES_REJOINDRE.reseauConnexion);
    } finally {
      setAttente(false);
      setProgression(null);
    }
  }

  const premier = compte.premierAcces;
  const identifiantFige = compte.codeValide !== '';
  const libelleBouton = attente ? 'Authentification sécurisée...' : premier ? 'Enregistrer mes accès et ouvrir l\'application' : "Se connecter à l'équipe";

  const champPin = (cle: keyof SaisieConnexion, libelle: string, testId: string, autoComplete: string) => (
    <div className="champ">
      <label htmlFor={`${id}-${testId}`}>{libelle}</label>
      <input
        id={`${id}-${testId}`}
        data-testid={testId}
        type="password"
        inputMode="numeric"
        pattern="[0-9]*"
        maxLength={6}
        autoComplete={autoComplete}
        placeholder="••••••"
        value={saisie[cle]}
        onChange={(e) => changer(cle, chiffres(e.target.value))}
      />
    </div>
  );
  const champMdp = (cle: keyof SaisieConnexion, libelle: string, testId: string, autoComplete: string) => (
    <div className="champ">
      <label htmlFor={`${id}-${testId}`}>{libelle}</label>
      <input id={`${id}-${testId}`} data-testid={testId} type="password" autoComplete={autoComplete} value={saisie[cle]} onChange={(e) => changer(cle, e.target.value)} />
    </div>
  );

  return (
    <main className="ecran-acces ecran-rejoindre" data-testid="ecran-rejoindre-equipe">
      <div className="carte-acces">
        <img className="carte-acces__logo" src="./favicon.svg" alt="" width={48} height={48} />
        <h1 className="carte-acces__titre">{onglet === 'code' ? "Rejoindre l'équipe" : 'Connexion collaborateur'}</h1>
        <p className="carte-acces__sous-titre">
          {NOM_PRODUIT} · {p.structureNom || "Réseau Wi-Fi local de l'équipe"}
        </p>

        <div className="onglets onglets-rejoindre" role="tablist">
          <button
            type="button"
            role="tab"
            aria-selected={onglet === 'code'}
            className={onglet === 'code' ? 'onglet actif' : 'onglet'}
            data-testid="onglet-rejoindre-invite"
            onClick={() => setOnglet('code')}
          >
            Code d'invitation (15 min)
          </button>
          <button
            type="button"
            role="tab"
            aria-selected={onglet === 'connexion'}
            className={onglet === 'connexion' ? 'onglet actif' : 'onglet'}
            data-testid="onglet-connexion-directe"
            onClick={choisirConnexionDirecte}
          >
            Connexion directe
          </button>
        </div>

        {info && (
          <p className="message-succes" data-testid="info-rejoindre" role="status">
            {info}
          </p>
        )}
        {erreur && (
          <p className="message-erreur" data-testid="erreur-rejoindre" role="alert">
            {erreur}
          </p>
        )}

        {onglet === 'code' ? (
          <form data-testid="form-rejoindre-code" onSubmit={verifierCode} noValidate>
            <p className="texte-rejoindre">
              Saisissez le code d'invitation à 6 chiffres (valable 15 minutes) communiqué par le Propriétaire de l'appareil maître.
            </p>
            <div className="champ">
              <label htmlFor={`${id}-code`}>Code d'invitation à 6 chiffres *</label>
              <input
                id={`${id}-code`}
                className="champ-code-invitation"
                data-testid="wifi-input-code"
                inputMode="numeric"
                pattern="[0-9]*"
                autoComplete="one-time-code"
                maxLength={6}
                placeholder="000000"
                value={code}
                onChange={(e) => setCode(chiffres(e.target.value))}
              />
            </div>
            <button type="submit" className="bouton bouton--primaire bouton--large" data-testid="btn-verifier-invitation-wifi" disabled={attente}>
              <Icone nom="check" taille={18} />
              {attente ? 'Vérification en cours...' : "Valider le code d'invitation"}
            </button>
          </form>
        ) : (
          <form data-testid="form-connexion-collaborateur" onSubmit={seConnecter} noValidate>
            {compte.nomComplet && (
              <p className="texte-rejoindre">
                Collaborateur : <strong>{compte.nomComplet}</strong>
              </p>
            )}
            <div className="champ">
              <label htmlFor={`${id}-identifiant`}>Identifiant collaborateur *</label>
              <input
                id={`${id}-identifiant`}
                data-testid="wifi-login-identifiant"
                autoComplete="username"
                autoCapitalize="none"
                readOnly={identifiantFige}
                value={saisie.identifiant}
                onChange={(e) => {
                  changer('identifiant', e.target.value);
                  if (!identifiantFige) setCompte((c) => ({ ...c, sel: null }));
                }}
              />
            </div>
            {compte.aMotDePasse &&
              champMdp('mdp', premier ? 'Mot de passe initial (remis par le Propriétaire) *' : 'Mot de passe personnel *', 'wifi-login-mdp', 'current-password')}
            {champPin('pin', premier ? 'Code PIN initial à 6 chiffres *' : 'Code PIN personnel à 6 chiffres *', 'wifi-login-pin', 'current-password')}

            {premier && (
              <div role="group" aria-labelledby={`${id}-premier-acces`} className="bloc-premier-acces" data-testid="bloc-personnalisation-premier-acces">
                <p className="bloc-premier-acces__titre" id={`${id}-premier-acces`}>
                  Premier accès — Personnalisation obligatoire
                </p>
                {champMdp('nouveauMdp', 'Nouveau mot de passe personnel (6+ car.) *', 'wifi-new-mdp', 'new-password')}
                {champMdp('confirmationMdp', 'Confirmer le nouveau mot de passe *', 'wifi-new-mdp-confirm', 'new-password')}
                {champPin('nouveauPin', 'Nouveau PIN (6 chiffres) *', 'wifi-new-pin', 'off')}
                {champPin('confirmationPin', 'Confirmer le nouveau PIN *', 'wifi-new-pin-confirm', 'off')}
              </div>
            )}

            {progression !== null && (
              <div className="progression-empreinte" data-testid="progression-empreinte" role="status">
                <progress max={1} value={progression} aria-label="Calcul des empreintes sécurisées" />
                <span>Calcul sécurisé sur cet appareil : {Math.round(progression * 100)} %</span>
              </div>
            )}

            <button type="submit" className="bouton bouton--primaire bouton--large" data-testid="btn-connexion-collaborateur-wifi" disabled={attente}>
              <Icone nom="cle" taille={18} />
              {libelleBouton}
            </button>
          </form>
        )}
      </div>
      {p.blocFile}
    </main>
  );
}
