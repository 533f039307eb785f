/*
 * Exercises the static file route: MIME types by extension, and application routes answered with
 * index.html plus an injected host marker. It also covers stored files looked up through a
 * callback, paths that must never reach the lookup, stored gzip forms chosen by Accept-Encoding,
 * and the fallback to a build folder on disk. The Statique fixture builds contexts whose lookup
 * reads an in-memory map and records every name it was asked for. That record lets a test prove a
 * rejected path was refused before any lookup.
 */
#include <gtest/gtest.h>

#include "prise_test.hh"
#include <filesystem>
#include <fstream>
#include <map>

#include "statique.hh"

using namespace korval::lanhost;

// Matching ignores case. A name with no dot, such as "html" or "js", gets the generic type, while
// ".html" counts as an extension.
TEST(TypeMime, ParExtension) {
  const struct {
    const char *nom, *type;
  } cas[] = {{"index.html", "text/html; charset=utf-8"},
             {"A.HTML", "text/html; charset=utf-8"},
             {".html", "text/html; charset=utf-8"},
             {"html", "application/octet-stream"},
             {"app.js", "application/javascript; charset=utf-8"},
             {"m.mjs", "application/javascript; charset=utf-8"},
             {"s.css", "text/css; charset=utf-8"},
             {"i.SVG", "image/svg+xml"},
             {"l.png", "image/png"},
             {"p.jpg", "image/jpeg"},
             {"p.jpeg", "image/jpeg"},
             {"KORVAL_GATE_PASS.json", "application/json; charset=utf-8"},
             {"f.woff2", "font/woff2"},
             {"favicon.ico", "image/x-icon"},
             {"a.bin", "application/octet-stream"},
             {"js", "application/octet-stream"}};
  for (const auto &c : cas) EXPECT_EQ(typeMimeParExtension(c.nom), c.type) << c.nom;
}

class Statique : public ::testing::Test {
protected:
  std::map<std::string, FichierActif> table = {
      {"index.html", {"<html><head><title>K</title></head><body></body></html>", "text/html; charset=utf-8"}},
      {"icones/aide.svg", {"<svg/>", "image/svg+xml"}},
  };
  // Each name the lookup received, in order, with the leading slash already removed.
  std::vector<std::string> demandes;
  // The lambda captures this, so the fixture must outlive the context. The empty second member
  // leaves no disk folder, so only the table answers.
  ContexteStatique ctx() {
    return ContexteStatique{[this](std::string_view chemin) -> std::optional<FichierActif> {
                              demandes.emplace_back(chemin);
                              auto it = table.find(std::string(chemin));
                              if (it == table.end()) return std::nullopt;
                              return it->second;
                            },
                            {}};
  }
};

TEST_F(Statique, RoutesDeLApplicationDonnentLaPageAvecLeMarqueur) {
  const std::string attendu =
      R"(<html><head><title>K</title><meta name="korval-wifi-host" content="1" /></head><body></body></html>)";
  // Paths with no stored file, even ones with a dot or an API-like prefix, get the page with the
  // marker inserted before "</head>".
  for (const char *chemin : {"/", "/rejoindre-equipe", "/rejoindre-equipe/x.y", "/equipe/liste", "/api/wifi/login"}) {
    const auto r = servirStatique(ctx(), chemin);
    EXPECT_EQ(r.code, 200) << chemin;
    EXPECT_EQ(r.type, "text/html; charset=utf-8");
    EXPECT_EQ(r.corps, attendu) << chemin;
  }
}

TEST_F(Statique, FichiersDeLaTable) {
  auto r = servirStatique(ctx(), "/index.html");
  // A direct request for index.html gets the stored text without the marker.
  EXPECT_EQ(r.corps, table["index.html"].contenu); // a file request: exactly as stored
  // A doubled leading slash still resolves to the table entry.
  r = servirStatique(ctx(), "//icones/aide.svg");
  EXPECT_EQ(r.code, 200);
  EXPECT_EQ(r.type, "image/svg+xml");
  // Parent references, an encoded "../", a backslash and a drive-letter colon each give the same
  // plain 404.
  for (const char *chemin : {"/assets/absent.js", "/../secret.txt", "/a/..%2Fb.txt", "/x\\y.txt", "/C:x.txt"}) {
    r = servirStatique(ctx(), chemin);
    EXPECT_EQ(r.code, 404) << chemin;
    EXPECT_EQ(r.type, "text/plain");
    EXPECT_EQ(r.corps, "Not Found");
  }
  // Zero means the parent reference was refused before the lookup was ever called.
  EXPECT_EQ(std::count(demandes.begin(), demandes.end(), "../secret.txt"), 0);
}

// A file the table stores as gzip goes as it is to a browser that accepts it; the page,
// which gets the marker, always goes plain.
TEST_F(Statique, FichierGzipSelonAcceptEncoding) {
  // The third member is the stored gzip form served in place of the plain text.
  table["assets/app.js"] = {"x=1", "application/javascript; charset=utf-8", "\x1f\x8b gzip"};
  table["index.html"].gzip = "\x1f\x8b page";
  const auto zippe = servirStatique(ctx(), "/assets/app.js", true);
  EXPECT_EQ(zippe.corps, "\x1f\x8b gzip");
  EXPECT_EQ(zippe.type, "application/javascript; charset=utf-8");
  // Vary is sent whenever a gzip form exists, accepted or not, so caches keep the two variants
  // apart.
  EXPECT_EQ(zippe.entetes, (EntetesHttp{{"Content-Encoding", "gzip"}, {"Vary", "Accept-Encoding"}}));
  const auto clair = servirStatique(ctx(), "/assets/app.js", false);
  EXPECT_EQ(clair.corps, "x=1");
  EXPECT_EQ(clair.entetes, (EntetesHttp{{"Vary", "Accept-Encoding"}}));
  // Nothing is stored as gzip, so no extra header is sent at all.
  EXPECT_TRUE(servirStatique(ctx(), "/icones/aide.svg", true).entetes.empty()); // nothing stored as gzip
  const auto page = servirStatique(ctx(), "/", true);
  EXPECT_NE(page.corps.find("korval-wifi-host"), std::string::npos);
  // The page is rebuilt with the marker, so its stored gzip form is ignored.
  EXPECT_TRUE(page.entetes.empty());
  // The extra headers follow the fixed ones in the order given.
  EXPECT_EQ(enteteReponse(200, "text/plain", 3, zippe.entetes),
            "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 3\r\nCache-Control: no-store\r\n"
            "Connection: close\r\nContent-Encoding: gzip\r\nVary: Accept-Encoding\r\n\r\n");
}

TEST_F(Statique, MarqueurEnTeteSansHeadEtPageAbsente) {
  // With no "<head>" to insert into, the marker is put in front of the page.
  table["index.html"].contenu = "<p>sans tête</p>";
  EXPECT_EQ(servirStatique(ctx(), "/").corps, std::string(MARQUEUR_HOTE_WIFI) + "<p>sans tête</p>");
  table.erase("index.html");
  const auto r = servirStatique(ctx(), "/");
  // A missing index gets its own body, distinct from the generic "Not Found".
  EXPECT_EQ(r.code, 404);
  EXPECT_EQ(r.corps, "index.html introuvable");
}

TEST(StatiqueDeveloppement, RepliSurLeDossierDeLaConstruction) {
  // The process id in the folder name keeps parallel test runs from sharing a folder.
  const auto dossier = std::filesystem::temp_directory_path() / ("korval-dist-" + std::to_string(test::idProcessus()));
  std::filesystem::create_directories(dossier / "assets");
  std::ofstream(dossier / "index.html") << "<head></head>";
  std::ofstream(dossier / "assets" / "app-1.js") << "x=1";
  // With no lookup function, only files under the folder are served.
  const ContexteStatique ctx{{}, dossier};
  auto r = servirStatique(ctx, "/assets/app-1.js");
  EXPECT_EQ(r.code, 200);
  EXPECT_EQ(r.type, "application/javascript; charset=utf-8");
  EXPECT_EQ(r.corps, "x=1");
  EXPECT_EQ(servirStatique(ctx, "/").corps, "<head>" + std::string(MARQUEUR_HOTE_WIFI) + "</head>");
  EXPECT_EQ(servirStatique(ctx, "/assets.d").code, 404); // a directory is not a file
  // An encoded NUL byte in the path is refused.
  EXPECT_EQ(servirStatique(ctx, "/assets/x.js%00").code, 404);
  // Failed EXPECTs do not stop the test, so the folder is removed even then.
  std::filesystem::remove_all(dossier);
}
