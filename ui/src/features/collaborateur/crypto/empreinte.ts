// `deriverEmpreinte` sur l'appareil d'un collaborateur : crypto.subtle quand la page est un
// contexte sûr ; sinon (adresse http:// du réseau local) le repli par tranches dans un Web
// Worker, qui annonce sa progression. Le sel neuf et les UUID viennent de getRandomValues,
// présent partout.
import { ITERATIONS_EMPREINTE, hexVersOctets, octetsVersHex, pbkdf2ParTranches } from '@/features/collaborateur/crypto/pbkdf2-tranches';

export type Progression = (part: number) => void;

export interface Derivateur {
  deriver(secret: string, selHex: string, surProgression?: Progression): Promise<string>;
}

type SubtleMinimal = Pick<SubtleCrypto, 'importKey' | 'deriveBits'>;

export function derivateurSubtle(subtle: SubtleMinimal, iterations = ITERATIONS_EMPREINTE): Derivateur {
  return {
    async deriver(secret, selHex, surProgression) {
      const cle = await subtle.importKey('raw', new TextEncoder().encode(secret), 'PBKDF2', false, ['deriveBits']);
      const bits = await subtle.deriveBits(
        { name: 'PBKDF2', hash: 'SHA-256', salt: hexVersOctets(selHex) as Uint8Array<ArrayBuffer>, iterations },
        cle,
        256,
      );
      surProgression?.(1);
      return octetsVersHex(new Uint8Array(bits));
    },
  };
}

// Un fil de calcul pour la page, créé à la première dérivation ; les demandes s'y suivent.
export function derivateurWorker(creer: () => Worker, iterations = ITERATIONS_EMPREINTE): Derivateur {
  let fil: Worker | null = null;
  let numero = 0;
  const attentes = new Map<number, { resoudre: (hex: string) => void; rejeter: (e: Error) => void; progression?: Progression | undefined }>();
  const obtenir = () => {
    if (fil) return fil;
    fil = creer();
    fil.onmessage = (e: MessageEvent<{ numero: number; part?: number; hex?: string; erreur?: string }>) => {
      const attente = attentes.get(e.data.numero);
      if (!attente) return;
      if (typeof e.data.hex === 'string') {
        attentes.delete(e.data.numero);
        attente.resoudre(e.data.hex);
      } else if (typeof e.data.erreur === 'string') {
        attentes.delete(e.data.numero);
        attente.rejeter(new Error(e.data.erreur));
      } else if (typeof e.data.part === 'number') {
        attente.progression?.(e.data.part);
      }
    };
    fil.onerror = () => {
      for (const a of attentes.values()) a.rejeter(new Error('calcul interrompu'));
      attentes.clear();
      fil?.terminate();
      fil = null;
    };
    return fil;
  };
  return {
    deriver(secret, selHex, surProgression) {
      return new Promise((resoudre, rejeter) => {
        const n = ++numero;
        attentes.set(n, { resoudre, rejeter, progression: surProgression });
        obtenir().postMessage({ numero: n, secret, selHex, iterations });
      });
    },
  };
}

// Sans Worker (navigateur très ancien) : le même calcul sur le fil de la page, rendu après
// chaque tranche n'étant pas possible, au moins après un tour de boucle pour afficher l'attente.
export function derivateurDirect(iterations = ITERATIONS_EMPREINTE): Derivateur {
  return {
    async deriver(secret, selHex, surProgression) {
      await new Promise((r) => setTimeout(r, 0));
      return pbkdf2ParTranches(secret, selHex, iterations, surProgression);
    },
  };
}

/** Le fil de calcul refusé (politique de la page, navigateur) : le même calcul sur la page. */
export function avecSecours(principal: Derivateur, secours: Derivateur): Derivateur {
  let enPanne = false;
  return {
    async deriver(secret, selHex, surProgression) {
      if (!enPanne) {
        try {
          return await principal.deriver(secret, selHex, surProgression);
        } catch {
          enPanne = true;
        }
      }
      return secours.deriver(secret, selHex, surProgression);
    },
  };
}

/** Le dérivateur de la page. */
export function derivateurDeLaPage(): Derivateur {
  const c = globalThis.crypto as Crypto | undefined;
  if (c?.subtle && globalThis.isSecureContext !== false) return derivateurSubtle(c.subtle);
  if (typeof Worker === 'function') {
    return avecSecours(
      derivateurWorker(() => new Worker(new URL('./empreinte.worker.ts', import.meta.url), { type: 'module' })),
      derivateurDirect(),
    );
  }
  return derivateurDirect();
}

/** 16 octets aléatoires en hexadécimal (32 caractères). */
export function selAleatoire(aleatoire: (o: Uint8Array) => void = (o) => crypto.getRandomValues(o)): string {
  const o = new Uint8Array(16);
  aleatoire(o);
  return octetsVersHex(o);
}

/** UUID version 4 : randomUUID là où il existe (contexte sûr), sinon tiré de getRandomValues. */
export function nouvelUuid(c: Pick<Crypto, 'getRandomValues'> & { randomUUID?: () => string } = crypto): string {
  if (typeof c.randomUUID === 'function') return c.randomUUID();
  const o = new Uint8Array(16);
  c.getRandomValues(o);
  o[6] = (o[6]! & 0x0f) | 0x40;
  o[8] = (o[8]! & 0x3f) | 0x80;
  const h = octetsVersHex(o);
  return `${h.slice(0, 8)}-${h.slice(8, 12)}-${h.slice(12, 16)}-${h.slice(16, 20)}-${h.slice(20)}`;
}
