// Every unit test starts with an empty in-memory IndexedDB and browser-like storages.
import 'fake-indexeddb/auto';
