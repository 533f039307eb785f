// The benchmark's peer: only what bench/harnais/depot.ts calls.
declare module 'pouchdb-browser' {
  export default class PouchDB {
    constructor(nom: string);
    info(): Promise<unknown>;
    put(document: object): Promise<unknown>;
    destroy(): Promise<unknown>;
    close(): Promise<void>;
  }
}
