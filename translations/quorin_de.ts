<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>CommandLine</name>
    <message>
        <source>Print this help and exit.</source>
        <translation>Gibt diese Hilfe aus und endet.</translation>
    </message>
    <message>
        <source>Print one tab-separated line per entry: data sources as name, driver and description (user data sources unless --system or --file-dsn), drivers (--drivers) as name, library file and status.</source>
        <translation>Gibt eine Zeile je Eintrag aus, die Felder durch Tabulatoren getrennt: Datenquellen mit Name, Treiber und Beschreibung (Benutzerdatenquellen, außer mit --system oder --file-dsn), Treiber (--drivers) mit Name, Bibliotheksdatei und Status.</translation>
    </message>
    <message>
        <source>Register with iODBC every driver section of the system odbcinst.ini (user file with --user) that iODBC does not list. Drivers whose library is missing or built for another driver manager are skipped with the reason.</source>
        <translation>Registriert bei iODBC jeden Treiberabschnitt der System-odbcinst.ini (mit --user der Benutzerdatei), den iODBC nicht aufführt. Treiber, deren Bibliothek fehlt oder für einen anderen Treiber-Manager gebaut ist, werden mit Begründung übersprungen.</translation>
    </message>
    <message>
        <source>Write the named data sources (all when none is named) to the template FILE.</source>
        <translation>Schreibt die genannten Datenquellen (alle, wenn keine genannt ist) in die Vorlage FILE.</translation>
    </message>
    <message>
        <source>Add the data sources of the template FILE.</source>
        <translation>Fügt die Datenquellen der Vorlage FILE hinzu.</translation>
    </message>
    <message>
        <source>Work on the per-user file.</source>
        <translation>Arbeitet mit der Datei des Benutzers.</translation>
    </message>
    <message>
        <source>Work on the system-wide file.</source>
        <translation>Arbeitet mit der systemweiten Datei.</translation>
    </message>
    <message>
        <source>List the drivers.</source>
        <translation>Führt die Treiber auf.</translation>
    </message>
    <message>
        <source>List the file data sources of the file DSN folder.</source>
        <translation>Führt die Dateidatenquellen des Datei-DSN-Ordners auf.</translation>
    </message>
    <message>
        <source>Register driver NAME even though it would be skipped; may be given more than once.</source>
        <translation>Registriert den Treiber NAME, auch wenn er übersprungen würde; kann mehrmals angegeben werden.</translation>
    </message>
    <message>
        <source>Keep passwords in the template (written readable by its owner only).</source>
        <translation>Behält die Passwörter in der Vorlage (die dann nur für ihren Besitzer lesbar geschrieben wird).</translation>
    </message>
    <message>
        <source>Replace data sources of the same name instead of refusing.</source>
        <translation>Ersetzt Datenquellen gleichen Namens, statt sie abzulehnen.</translation>
    </message>
    <message>
        <source>Write even when no backup copy can be taken (the reason is printed).</source>
        <translation>Schreibt auch, wenn keine Sicherungskopie angelegt werden kann (der Grund wird ausgegeben).</translation>
    </message>
    <message>
        <source>Done: everything asked for was done (drivers skipped with a reason are not a failure), or every file is sound.</source>
        <translation>Erledigt: Alles Verlangte wurde getan (mit Begründung übersprungene Treiber sind kein Fehler), oder jede Datei ist in Ordnung.</translation>
    </message>
    <message>
        <source>Failed: a write, a read or a library load failed, or a configuration file is damaged. The reason is printed on standard error.</source>
        <translation>Fehlgeschlagen: Ein Schreiben, ein Lesen oder das Laden einer Bibliothek ist misslungen, oder eine Konfigurationsdatei ist beschädigt. Der Grund steht in der Standardfehlerausgabe.</translation>
    </message>
    <message>
        <source>Usage error: the reason and the usage are printed on standard error.</source>
        <translation>Aufruffehler: Der Grund und der Aufruf stehen in der Standardfehlerausgabe.</translation>
    </message>
    <message>
        <source>(version not stated)</source>
        <translation>(Version nicht angegeben)</translation>
    </message>
    <message>
        <source>%1 and %2 cannot be given together</source>
        <translation>%1 und %2 können nicht zusammen angegeben werden</translation>
    </message>
    <message>
        <source>%1 belongs to %2</source>
        <translation>%1 gehört zu %2</translation>
    </message>
    <message>
        <source>-%1 belongs to the window, not to %2</source>
        <translation>-%1 gehört zum Fenster, nicht zu %2</translation>
    </message>
    <message>
        <source>%1 needs a template FILE</source>
        <translation>%1 braucht eine Vorlage FILE</translation>
    </message>
    <message>
        <source>--import takes one template FILE and no names</source>
        <translation>--import nimmt eine Vorlage FILE und keine Namen</translation>
    </message>
    <message>
        <source>unexpected argument %1</source>
        <translation>unerwartetes Argument %1</translation>
    </message>
    <message>
        <source>usage: </source>
        <translation>Aufruf: </translation>
    </message>
    <message>
        <source>Without options the program opens its window.</source>
        <translation>Ohne Optionen öffnet das Programm sein Fenster.</translation>
    </message>
    <message>
        <source>Options:</source>
        <translation>Optionen:</translation>
    </message>
    <message>
        <source>Exit status:</source>
        <translation>Rückgabewert:</translation>
    </message>
    <message>
        <source>Print the program&apos;s version and the driver manager&apos;s version, then exit.</source>
        <translation>Die Version des Programms und die des Treiber-Managers ausgeben, dann beenden.</translation>
    </message>
    <message>
        <source>Check the four configuration files the driver manager reads, one line per file, without calling it.</source>
        <translation>Die vier Konfigurationsdateien prüfen, die der Treiber-Manager liest, eine Zeile je Datei, ohne ihn aufzurufen.</translation>
    </message>
    <message>
        <source>Work over the driver manager NAME, iodbc or unixodbc, for this run. Without it the program uses the one chosen in its window, else iODBC where it is installed.</source>
        <translation>Für diesen Lauf mit dem Treiber-Manager NAME arbeiten, iodbc oder unixodbc. Ohne diese Option nimmt das Programm den im Fenster gewählten, sonst iODBC, wo es installiert ist.</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
</context>
<context>
    <name>ConfigFileCheck</name>
    <message>
        <source>your data sources</source>
        <translation>Ihre Datenquellen</translation>
    </message>
    <message>
        <source>the system data sources</source>
        <translation>die Systemdatenquellen</translation>
    </message>
    <message>
        <source>the drivers</source>
        <translation>die Treiber</translation>
    </message>
    <message>
        <source>a folder</source>
        <translation>ein Ordner</translation>
    </message>
    <message>
        <source>not a regular file</source>
        <translation>keine gewöhnliche Datei</translation>
    </message>
    <message>
        <source>holds nothing but NUL bytes (%1 bytes), as a crash or power cut during a rewrite leaves a file</source>
        <translation>enthält nur NUL-Bytes (%1 Bytes), wie ein Absturz oder Stromausfall während des Neuschreibens eine Datei hinterlässt</translation>
    </message>
    <message>
        <source>holds NUL bytes at offset %1</source>
        <translation>enthält NUL-Bytes ab Position %1</translation>
    </message>
    <message>
        <source>%1 %2; iODBC cannot read it, and every ODBC program that starts now will hang.</source>
        <translation>%1 %2; iODBC kann sie nicht lesen, und jedes ODBC-Programm, das jetzt startet, bleibt hängen.</translation>
    </message>
    <message>
        <source>%1 %2; %3 reads each line only up to its first NUL byte, and its next write of the file drops the rest.</source>
        <translation>%1 %2; %3 liest jede Zeile nur bis zu ihrem ersten NUL-Byte, und sein nächstes Schreiben der Datei verwirft den Rest.</translation>
    </message>
    <message>
        <source>%1 is %2, not a file; %4 reads nothing from it, so %3 do not show.</source>
        <translation>%1 ist %2, keine Datei; %4 liest nichts daraus, daher werden %3 nicht angezeigt.</translation>
    </message>
    <message>
        <source>%1 cannot be read (%2); %4 passes over it without a word, so %3 do not show.</source>
        <translation>%1 kann nicht gelesen werden (%2); %4 übergeht sie ohne Meldung, daher werden %3 nicht angezeigt.</translation>
    </message>
    <message>
        <source>Line %2 of %1 is %3 bytes long; %4 reads at most %5 bytes of a line and takes the rest for a key of its own, and its next write of the file would cut the line for good.</source>
        <translation>Zeile %2 von %1 ist %3 Bytes lang; %4 liest höchstens %5 Bytes einer Zeile und hält den Rest für einen eigenen Schlüssel, und sein nächstes Schreiben der Datei würde die Zeile endgültig abschneiden.</translation>
    </message>
</context>
<context>
    <name>ConfigFileRepair</name>
    <message>
        <source>%1 cannot be read: %2</source>
        <translation>%1 kann nicht gelesen werden: %2</translation>
    </message>
</context>
<context>
    <name>ConfigFilesDialog</name>
    <message>
        <source>Configuration files</source>
        <translation>Konfigurationsdateien</translation>
    </message>
    <message>
        <source>&amp;Driver manager from the next start:</source>
        <translation>&amp;Treiber-Manager ab dem nächsten Start:</translation>
    </message>
</context>
<context>
    <name>DSConfigFiles</name>
    <message>
        <source>User data sources</source>
        <translation>Benutzerdatenquellen</translation>
    </message>
    <message>
        <source>System data sources</source>
        <translation>Systemdatenquellen</translation>
    </message>
    <message>
        <source>Drivers (user)</source>
        <translation>Treiber (Benutzer)</translation>
    </message>
    <message>
        <source>Drivers (system)</source>
        <translation>Treiber (System)</translation>
    </message>
    <message>
        <source>File data sources</source>
        <translation>Dateidatenquellen</translation>
    </message>
    <message>
        <source>Set the environment variable %1 to use another folder.</source>
        <translation>Setzen Sie die Umgebungsvariable %1, um einen anderen Ordner zu verwenden.</translation>
    </message>
    <message>
        <source>Set FileDSNPath in [ODBC] of odbcinst.ini (Change folder... on the File DSN page) to use another folder.</source>
        <translation>Setzen Sie FileDSNPath in [ODBC] der odbcinst.ini (Ordner ändern... auf der Seite Datei-DSN), um einen anderen Ordner zu verwenden.</translation>
    </message>
    <message>
        <source>Set the environment variable %1 to use another file.</source>
        <translation>Setzen Sie die Umgebungsvariable %1, um eine andere Datei zu verwenden.</translation>
    </message>
    <message>
        <source>%1 (release unknown)</source>
        <translation>%1 (Version unbekannt)</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
</context>
<context>
    <name>DSConnection</name>
    <message>
        <source>General error request failed</source>
        <translation>Allgemeiner Fehler: Die Anfrage ist fehlgeschlagen</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>The driver did not answer within %1 seconds.</source>
        <translation>Der Treiber hat nicht innerhalb von %1 Sekunden geantwortet.</translation>
    </message>
    <message>
        <source>The connection test was cancelled.</source>
        <translation>Der Verbindungstest wurde abgebrochen.</translation>
    </message>
    <message>
        <source>The connection test has not finished.</source>
        <translation>Der Verbindungstest ist nicht abgeschlossen.</translation>
    </message>
    <message>
        <source>The driver crashed while connecting (signal %1%2).</source>
        <translation>Der Treiber ist beim Verbinden abgestürzt (Signal %1%2).</translation>
    </message>
    <message>
        <source>
Driver library: </source>
        <translation>
Treiberbibliothek: </translation>
    </message>
    <message>
        <source>Connection successful</source>
        <translation>Verbindung erfolgreich</translation>
    </message>
    <message>
        <source>Database: </source>
        <translation>Datenbank: </translation>
    </message>
    <message>
        <source>Driver: </source>
        <translation>Treiber: </translation>
    </message>
    <message>
        <source>ODBC version of the driver: </source>
        <translation>ODBC-Version des Treibers: </translation>
    </message>
    <message>
        <source>The connection test received a damaged request.</source>
        <translation>Der Verbindungstest hat eine beschädigte Anfrage erhalten.</translation>
    </message>
    <message>
        <source>Unknown error.</source>
        <translation>Unbekannter Fehler.</translation>
    </message>
    <message>
        <source>The connection test program %1 could not be started: %2</source>
        <translation>Das Verbindungstestprogramm %1 konnte nicht gestartet werden: %2</translation>
    </message>
    <message>
        <source>The connection test sent an answer that is too long.</source>
        <translation>Der Verbindungstest hat eine zu lange Antwort gesendet.</translation>
    </message>
    <message>
        <source>The connection test ended without an answer (exit code %1).</source>
        <translation>Der Verbindungstest endete ohne Antwort (Rückgabewert %1).</translation>
    </message>
    <message>
        <source>%1 is damaged for %2, so no connection was tried.</source>
        <translation>%1 ist für %2 beschädigt, daher wurde keine Verbindung versucht.</translation>
    </message>
    <message>
        <source>The driver &quot;%1&quot; cannot work with %2, so no connection was tried.</source>
        <translation>Der Treiber „%1“ kann nicht mit %2 arbeiten, daher wurde keine Verbindung versucht.</translation>
    </message>
    <message>
        <source>%1: connected (%2).</source>
        <translation>%1: verbunden (%2).</translation>
    </message>
    <message>
        <source>%1: not connected (%2): %3</source>
        <translation>%1: nicht verbunden (%2): %3</translation>
    </message>
    <message>
        <source>programs built for iODBC use this</source>
        <translation>ihn nutzen Programme, die für iODBC gebaut sind</translation>
    </message>
    <message>
        <source>programs such as pyodbc use this</source>
        <translation>ihn nutzen Programme wie pyodbc</translation>
    </message>
</context>
<context>
    <name>DSDriverCheck</name>
    <message>
        <source>it crashed while loading (signal %1%2)</source>
        <translation>sie ist beim Laden abgestürzt (Signal %1%2)</translation>
    </message>
    <message>
        <source>it did not finish loading within %1 seconds</source>
        <translation>sie war nicht innerhalb von %1 Sekunden geladen</translation>
    </message>
    <message>
        <source>OK (no setup dialog)</source>
        <translation>OK (kein Einrichtungsdialog)</translation>
    </message>
    <message>
        <source>No setup library: data sources are configured in the generic editor.</source>
        <translation>Keine Einrichtungsbibliothek: Datenquellen werden im allgemeinen Editor konfiguriert.</translation>
    </message>
    <message>
        <source>Setup library %1 not found</source>
        <translation>Einrichtungsbibliothek %1 nicht gefunden</translation>
    </message>
    <message>
        <source>Setup library cannot be loaded: %1</source>
        <translation>Einrichtungsbibliothek kann nicht geladen werden: %1</translation>
    </message>
    <message>
        <source>Setup library %1 exports no ConfigDSNW</source>
        <translation>Einrichtungsbibliothek %1 exportiert kein ConfigDSNW</translation>
    </message>
    <message>
        <source>Setup library %1 exports %2.</source>
        <translation>Einrichtungsbibliothek %1 exportiert %2.</translation>
    </message>
    <message>
        <source>: data sources are configured in the generic editor.</source>
        <translation>: Datenquellen werden im allgemeinen Editor konfiguriert.</translation>
    </message>
    <message>
        <source>Library not found</source>
        <translation>Bibliothek nicht gefunden</translation>
    </message>
    <message>
        <source>The section names no driver library (no Driver key).</source>
        <translation>Der Abschnitt nennt keine Treiberbibliothek (kein Schlüssel Driver).</translation>
    </message>
    <message>
        <source>%1 does not exist.</source>
        <translation>%1 existiert nicht.</translation>
    </message>
    <message>
        <source>Not checked</source>
        <translation>Nicht geprüft</translation>
    </message>
    <message>
        <source>The check program %1 is missing.</source>
        <translation>Das Prüfprogramm %1 fehlt.</translation>
    </message>
    <message>
        <source>%1 is a bare file name, found as %2; iODBC needs the full path (Register writes it).</source>
        <translation>%1 ist ein bloßer Dateiname, gefunden als %2; iODBC braucht den vollständigen Pfad (Registrieren schreibt ihn).</translation>
    </message>
    <message>
        <source>Needs: %1.</source>
        <translation>Benötigt: %1.</translation>
    </message>
    <message>
        <source>nothing</source>
        <translation>nichts</translation>
    </message>
    <message>
        <source>Cannot be loaded: %1</source>
        <translation>Kann nicht geladen werden: %1</translation>
    </message>
    <message>
        <source>Loading %1 failed: %2.</source>
        <translation>Laden von %1 fehlgeschlagen: %2.</translation>
    </message>
    <message>
        <source>Loads; exports %1.</source>
        <translation>Lädt; exportiert %1.</translation>
    </message>
    <message>
        <source>none of the ODBC entry points</source>
        <translation>keinen der ODBC-Einsprungpunkte</translation>
    </message>
    <message>
        <source>Not an ODBC driver: no connect entry points</source>
        <translation>Kein ODBC-Treiber: keine Einsprungpunkte zum Verbinden</translation>
    </message>
    <message>
        <source>: use </source>
        <translation>: verwenden Sie </translation>
    </message>
    <message>
        <source>The size of its wide characters cannot be told from the file.</source>
        <translation>Die Größe seiner breiten Zeichen lässt sich der Datei nicht entnehmen.</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Not registered: iODBC does not list it until [ODBC Drivers] names it.</source>
        <translation>Nicht registriert: iODBC führt ihn erst auf, wenn [ODBC Drivers] ihn nennt.</translation>
    </message>
    <message>
        <source>Not registered</source>
        <translation>Nicht registriert</translation>
    </message>
    <message>
        <source>the check was cancelled</source>
        <translation>die Prüfung wurde abgebrochen</translation>
    </message>
    <message>
        <source>%1 is a bare file name; %3 finds it as %2.</source>
        <translation>%1 ist ein bloßer Dateiname; %3 findet ihn als %2.</translation>
    </message>
    <message>
        <source>It exports wide entry points and is linked against %1, whose wide characters are %2 bytes; %3 passes %4.</source>
        <translation>Er exportiert Einsprungpunkte für breite Zeichen und ist gegen %1 gelinkt, dessen breite Zeichen %2 Bytes groß sind; %3 übergibt %4.</translation>
    </message>
    <message>
        <source>Built for %1-byte wide characters</source>
        <translation>Für %1 Byte breite Zeichen gebaut</translation>
    </message>
    <message>
        <source>Wide entry points, not linked against another driver manager: taken to use %1-byte wide characters (a driver linked statically against one cannot be told apart).</source>
        <translation>Einsprungpunkte für breite Zeichen, nicht gegen einen anderen Treiber-Manager gelinkt: Es wird angenommen, dass er %1 Byte breite Zeichen verwendet (ein statisch gegen einen solchen gelinkter Treiber ist davon nicht zu unterscheiden).</translation>
    </message>
    <message>
        <source>The check was cancelled.</source>
        <translation>Die Prüfung wurde abgebrochen.</translation>
    </message>
</context>
<context>
    <name>DSDrivers</name>
    <message>
        <source>system</source>
        <translation>System</translation>
    </message>
    <message>
        <source>user</source>
        <translation>Benutzer</translation>
    </message>
    <message>
        <source>%1: Driver = %2</source>
        <translation>%1: Driver = %2</translation>
    </message>
    <message>
        <source>, Setup = %1</source>
        <translation>, Setup = %1</translation>
    </message>
    <message>
        <source>forced although: %1</source>
        <translation>erzwungen, obwohl: %1</translation>
    </message>
    <message>
        <source>the %1 has no section [%2]</source>
        <translation>die %1 hat keinen Abschnitt [%2]</translation>
    </message>
    <message>
        <source>the section names no Driver library</source>
        <translation>der Abschnitt nennt keine Treiberbibliothek (Driver)</translation>
    </message>
    <message>
        <source>library %1 not found in %2</source>
        <translation>Bibliothek %1 nicht gefunden in %2</translation>
    </message>
    <message>
        <source>library %1 not found</source>
        <translation>Bibliothek %1 nicht gefunden</translation>
    </message>
    <message>
        <source>setup library %1 not found; Setup left as it is</source>
        <translation>Einrichtungsbibliothek %1 nicht gefunden; Setup bleibt, wie es ist</translation>
    </message>
    <message>
        <source>not checked: %1</source>
        <translation>nicht geprüft: %1</translation>
    </message>
    <message>
        <source>cannot be registered even when forced: %1, so there is no library path to write</source>
        <translation>kann auch erzwungen nicht registriert werden: %1, daher gibt es keinen Bibliothekspfad zu schreiben</translation>
    </message>
    <message>
        <source>The %1 could not be written.</source>
        <translation>Die %1 konnte nicht geschrieben werden.</translation>
    </message>
    <message>
        <source>The %1 already has a driver named &quot;%2&quot;.</source>
        <translation>Die %1 hat bereits einen Treiber namens „%2“.</translation>
    </message>
    <message>
        <source>The driver &quot;%1&quot; is still in the %2 after removing it.</source>
        <translation>Der Treiber „%1“ steht nach dem Entfernen noch in der %2.</translation>
    </message>
    <message>
        <source>the header of [%1] in %2 holds more after its &quot;]&quot;, which iODBC drops when it writes the file; the section would lose the rest of its name. Correct the header by hand.</source>
        <translation>die Kopfzeile von [%1] in %2 enthält nach ihrem „]“ noch mehr, was iODBC beim Schreiben der Datei weglässt; der Abschnitt verlöre den Rest seines Namens. Berichtigen Sie die Kopfzeile von Hand.</translation>
    </message>
    <message>
        <source>%1&apos;s installer writes only the system odbcinst.ini; drivers in your own odbcinst.ini (%2) cannot be changed through it.</source>
        <translation>Der Installer von %1 schreibt nur die odbcinst.ini des Systems; Treiber in Ihrer eigenen odbcinst.ini (%2) lassen sich damit nicht ändern.</translation>
    </message>
    <message>
        <source>%1 reads the same odbcinst.ini: its programs (pyodbc, isql, LibreOffice) list the [ODBC Drivers] section that %2 needs as a driver named &quot;ODBC Drivers&quot;, which does not work.</source>
        <translation>%1 liest dieselbe odbcinst.ini: Seine Programme (pyodbc, isql, LibreOffice) führen den Abschnitt [ODBC Drivers], den %2 braucht, als Treiber namens „ODBC Drivers“ auf, der nicht funktioniert.</translation>
    </message>
    <message>
        <source>cannot be registered even when forced: %1</source>
        <translation>kann auch erzwungen nicht registriert werden: %1</translation>
    </message>
</context>
<context>
    <name>DSFileDSN</name>
    <message>
        <source>The file is not a text file.</source>
        <translation>Die Datei ist keine Textdatei.</translation>
    </message>
    <message>
        <source>The file cannot be read as a file data source.</source>
        <translation>Die Datei kann nicht als Dateidatenquelle gelesen werden.</translation>
    </message>
    <message>
        <source>The file has no [ODBC] section, so it is not a file data source.</source>
        <translation>Die Datei hat keinen Abschnitt [ODBC] und ist daher keine Dateidatenquelle.</translation>
    </message>
    <message>
        <source>The keyword &quot;%1&quot; cannot be kept in a file data source: it is empty or contains &quot;;&quot; or &quot;=&quot;.</source>
        <translation>Das Schlüsselwort „%1“ kann nicht in einer Dateidatenquelle stehen: Es ist leer oder enthält „;“ oder „=“.</translation>
    </message>
    <message>
        <source>The permissions of &quot;%1&quot; cannot be set: %2.</source>
        <translation>Die Zugriffsrechte von „%1“ können nicht gesetzt werden: %2.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; cannot be written.</source>
        <translation>„%1“ kann nicht geschrieben werden.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; cannot be renamed to &quot;%2&quot;: %3.</source>
        <translation>„%1“ kann nicht in „%2“ umbenannt werden: %3.</translation>
    </message>
    <message>
        <source>The path &quot;%1&quot; is too long for iODBC.</source>
        <translation>Der Pfad „%1“ ist für iODBC zu lang.</translation>
    </message>
    <message>
        <source>The folder name is empty or contains a line break or other control character.</source>
        <translation>Der Ordnername ist leer oder enthält einen Zeilenumbruch oder ein anderes Steuerzeichen.</translation>
    </message>
    <message>
        <source>The folder cannot be saved in odbcinst.ini.</source>
        <translation>Der Ordner kann nicht in der odbcinst.ini gespeichert werden.</translation>
    </message>
    <message>
        <source>The folder &quot;%1&quot; does not exist.</source>
        <translation>Der Ordner „%1“ existiert nicht.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a folder.</source>
        <translation>„%1“ ist kein Ordner.</translation>
    </message>
    <message>
        <source>The folder &quot;%1&quot; is not writable.</source>
        <translation>Der Ordner „%1“ ist nicht beschreibbar.</translation>
    </message>
    <message>
        <source>The folder &quot;%1&quot; cannot be created: %2.</source>
        <translation>Der Ordner „%1“ kann nicht angelegt werden: %2.</translation>
    </message>
    <message>
        <source>not a folder</source>
        <translation>kein Ordner</translation>
    </message>
    <message>
        <source>&quot;%1&quot; cannot be removed: %2.</source>
        <translation>„%1“ kann nicht entfernt werden: %2.</translation>
    </message>
    <message>
        <source>The folder name</source>
        <translation>Der Ordnername</translation>
    </message>
</context>
<context>
    <name>DSFiles</name>
    <message>
        <source>The file %1 cannot be written by this user.</source>
        <translation>Die Datei %1 kann von diesem Benutzer nicht geschrieben werden.</translation>
    </message>
    <message>
        <source>The file %1 cannot be created: the folder is not writable by this user.</source>
        <translation>Die Datei %1 kann nicht angelegt werden: Der Ordner ist für diesen Benutzer nicht beschreibbar.</translation>
    </message>
    <message>
        <source> Changing system data sources needs administrator rights.</source>
        <translation> Systemdatenquellen zu ändern erfordert Administratorrechte.</translation>
    </message>
    <message>
        <source> Changing system drivers needs administrator rights.</source>
        <translation> Systemtreiber zu ändern erfordert Administratorrechte.</translation>
    </message>
    <message>
        <source>%1 cannot be read, so no backup of it can be made.</source>
        <translation>%1 kann nicht gelesen werden, daher kann keine Sicherung davon angelegt werden.</translation>
    </message>
    <message>
        <source>No backup of %1 can be made: %2</source>
        <translation>Von %1 kann keine Sicherung angelegt werden: %2</translation>
    </message>
    <message>
        <source>No backup of %1 could be written to %2.</source>
        <translation>Keine Sicherung von %1 konnte nach %2 geschrieben werden.</translation>
    </message>
</context>
<context>
    <name>DSPooling</name>
    <message>
        <source>%1 of [%2] was changed by another program since the page was read; nothing was saved. Read the page again.</source>
        <translation>%1 von [%2] wurde von einem anderen Programm geändert, seit die Seite gelesen wurde; es wurde nichts gespeichert. Lesen Sie die Seite neu.</translation>
    </message>
    <message>
        <source>The probe statement of &quot;%1&quot; contains a line break or other control character; odbcinst.ini keeps one line per key.</source>
        <translation>Die Prüfanweisung von „%1“ enthält einen Zeilenumbruch oder ein anderes Steuerzeichen; die odbcinst.ini hält eine Zeile je Schlüssel.</translation>
    </message>
    <message>
        <source>%1: &quot;%2&quot; is not a number of seconds. Enter a whole number from 0 to %3, or leave it empty.</source>
        <translation>%1: „%2“ ist keine Anzahl von Sekunden. Geben Sie eine ganze Zahl von 0 bis %3 ein oder lassen Sie das Feld leer.</translation>
    </message>
    <message>
        <source>Retry wait</source>
        <translation>Wartezeit vor neuem Versuch</translation>
    </message>
    <message>
        <source>Time-out of &quot;%1&quot;</source>
        <translation>Zeitlimit von „%1“</translation>
    </message>
    <message>
        <source>%1 of [%2] cannot be saved in %3.</source>
        <translation>%1 von [%2] kann nicht in %3 gespeichert werden.</translation>
    </message>
    <message>
        <source>%1 of [%2] does not read back as saved from %3.</source>
        <translation>%1 von [%2] wird aus %3 nicht so zurückgelesen, wie es gespeichert wurde.</translation>
    </message>
    <message>
        <source>iODBC pools connections for programs that ask for pooling, for the drivers with a time-out.</source>
        <translation>iODBC poolt Verbindungen für Programme, die Pooling verlangen, bei den Treibern mit einem Zeitlimit.</translation>
    </message>
    <message>
        <source>CPTimeout: seconds an unused connection of this driver stays in the pool of a program that asked for pooling. Empty or 0: the driver&apos;s connections are not pooled.</source>
        <translation>CPTimeout: Sekunden, die eine unbenutzte Verbindung dieses Treibers im Pool eines Programms bleibt, das Pooling verlangt hat. Leer oder 0: Die Verbindungen des Treibers werden nicht gepoolt.</translation>
    </message>
    <message>
        <source>%1 pools the connections of every program while pooling is on, each driver&apos;s for its time-out.</source>
        <translation>%1 poolt die Verbindungen jedes Programms, solange Pooling eingeschaltet ist, die jedes Treibers für sein Zeitlimit.</translation>
    </message>
    <message>
        <source>CPTimeout: seconds an unused connection of this driver stays in the pool. Empty or 0: only until the program&apos;s next connection.</source>
        <translation>CPTimeout: Sekunden, die eine unbenutzte Verbindung dieses Treibers im Pool bleibt. Leer oder 0: nur bis zur nächsten Verbindung des Programms.</translation>
    </message>
    <message>
        <source>Pooling = Yes in [ODBC] of odbcinst.ini: %1 keeps every program&apos;s closed connections for reuse.</source>
        <translation>Pooling = Yes in [ODBC] der odbcinst.ini: %1 hält die geschlossenen Verbindungen jedes Programms zur Wiederverwendung bereit.</translation>
    </message>
    <message>
        <source>The probe statement of &quot;%1&quot;</source>
        <translation>Die Prüfanweisung von &quot;%1&quot;</translation>
    </message>
</context>
<context>
    <name>DSRules</name>
    <message>
        <source> contains a line break or other control character.</source>
        <translation> enthält einen Zeilenumbruch oder ein anderes Steuerzeichen.</translation>
    </message>
    <message>
        <source>The data source name is longer than 4,095 bytes (UTF-8), the most iODBC can list back.</source>
        <translation>Der Name der Datenquelle ist länger als 4.095 Bytes (UTF-8), das Höchste, was iODBC wieder aufführen kann.</translation>
    </message>
    <message>
        <source> is empty, holds &quot;=&quot;, starts with &quot;;&quot; or &quot;#&quot; (a comment) or begins or ends with a blank: the configuration file would not read it back as written.</source>
        <translation> ist leer, enthält „=“, beginnt mit „;“ oder „#“ (ein Kommentar) oder beginnt oder endet mit einem Leerzeichen: Die Konfigurationsdatei würde es nicht so zurücklesen, wie es geschrieben wurde.</translation>
    </message>
    <message>
        <source>The data source name</source>
        <translation>Der Name der Datenquelle</translation>
    </message>
    <message>
        <source>The description</source>
        <translation>Die Beschreibung</translation>
    </message>
    <message>
        <source>The keyword &quot;%1&quot; cannot be written to the configuration file.</source>
        <translation>Das Schlüsselwort „%1“ kann nicht in die Konfigurationsdatei geschrieben werden.</translation>
    </message>
    <message>
        <source>The keyword &quot;%1&quot;</source>
        <translation>Das Schlüsselwort „%1“</translation>
    </message>
    <message>
        <source>The value of the keyword &quot;%1&quot;</source>
        <translation>Der Wert des Schlüsselworts „%1“</translation>
    </message>
    <message>
        <source>The driver needs a name.</source>
        <translation>Der Treiber braucht einen Namen.</translation>
    </message>
    <message>
        <source>The driver name</source>
        <translation>Der Treibername</translation>
    </message>
    <message>
        <source>The driver name &quot;%1&quot; cannot be written: it names a section and a key of [ODBC Drivers], so it may hold no &quot;[&quot;, &quot;]&quot; or &quot;=&quot;, start with no &quot;;&quot; or &quot;#&quot; and have no blanks at either end.</source>
        <translation>Der Treibername „%1“ kann nicht geschrieben werden: Er benennt einen Abschnitt und einen Schlüssel von [ODBC Drivers], darf daher kein „[“, „]“ oder „=“ enthalten, nicht mit „;“ oder „#“ beginnen und an keinem Ende Leerzeichen haben.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is the name of a section that holds no driver.</source>
        <translation>„%1“ ist der Name eines Abschnitts, der keinen Treiber enthält.</translation>
    </message>
    <message>
        <source>The driver needs a driver library (the Driver key).</source>
        <translation>Der Treiber braucht eine Treiberbibliothek (den Schlüssel Driver).</translation>
    </message>
    <message>
        <source>The keyword in row %1</source>
        <translation>Das Schlüsselwort in Zeile %1</translation>
    </message>
    <message>
        <source>The value in row %1</source>
        <translation>Der Wert in Zeile %1</translation>
    </message>
    <message>
        <source>The keyword in row %1 begins with &quot;[&quot;, which the configuration file would read as a new section.</source>
        <translation>Das Schlüsselwort in Zeile %1 beginnt mit „[“, was die Konfigurationsdatei als neuen Abschnitt lesen würde.</translation>
    </message>
    <message>
        <source>The file data source needs a name.</source>
        <translation>Die Dateidatenquelle braucht einen Namen.</translation>
    </message>
    <message>
        <source>The name &quot;%1&quot; contains &quot;/&quot;, which a file name cannot hold.</source>
        <translation>Der Name „%1“ enthält „/“, das ein Dateiname nicht enthalten kann.</translation>
    </message>
    <message>
        <source>The name contains a line break or other control character.</source>
        <translation>Der Name enthält einen Zeilenumbruch oder ein anderes Steuerzeichen.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; names a folder, not a file.</source>
        <translation>„%1“ benennt einen Ordner, keine Datei.</translation>
    </message>
    <message>
        <source>The name &quot;%1&quot; contains &quot;;&quot;, which a connection string cannot pass on as FILEDSN=.</source>
        <translation>Der Name „%1“ enthält „;“, das eine Verbindungszeichenfolge nicht als FILEDSN= weitergeben kann.</translation>
    </message>
    <message>
        <source>The name is too long for a file name.</source>
        <translation>Der Name ist für einen Dateinamen zu lang.</translation>
    </message>
    <message>
        <source>The data source name &quot;%1&quot; starts with &quot;#&quot; or has blanks at either end: iODBC would read it back as a comment or without the blanks, and could not find the data source again.</source>
        <translation>Der Datenquellenname „%1“ beginnt mit „#“ oder hat Leerzeichen an einem Ende: iODBC würde ihn als Kommentar oder ohne die Leerzeichen zurücklesen und fände die Datenquelle nicht wieder.</translation>
    </message>
    <message>
        <source>The data source needs a name.</source>
        <translation>Die Datenquelle braucht einen Namen.</translation>
    </message>
    <message>
        <source>iODBC refuses a data source name holding any of %1.</source>
        <translation>iODBC lehnt Datenquellennamen ab, die eines von %1 enthalten.</translation>
    </message>
    <message>
        <source> is longer than 65,536 bytes (UTF-8), the most this program writes: iODBC rewrites the whole file for every 900 bytes of a value.</source>
        <translation> ist länger als 65.536 Bytes (UTF-8), das Höchste, was dieses Programm schreibt: iODBC schreibt für je 900 Bytes eines Werts die ganze Datei neu.</translation>
    </message>
    <message>
        <source> holds &quot;;&quot; or &quot;#&quot; at its start or after a blank. iODBC reads that as the start of a comment, so the value would read back cut there. Remove the blank (or the character).</source>
        <translation> enthält „;“ oder „#“ am Anfang oder nach einem Leerzeichen. iODBC liest das als Beginn eines Kommentars, der Wert würde also dort abgeschnitten zurückgelesen. Entfernen Sie das Leerzeichen (oder das Zeichen).</translation>
    </message>
    <message>
        <source> has a blank where iODBC splits a long value over two lines (every %1 bytes); the blank would be lost.</source>
        <translation> hat ein Leerzeichen dort, wo iODBC einen langen Wert auf zwei Zeilen aufteilt (alle %1 Bytes); das Leerzeichen ginge verloren.</translation>
    </message>
    <message>
        <source>The driver name &quot;%1&quot;</source>
        <translation>Der Treibername „%1“</translation>
    </message>
    <message>
        <source>The value in row %1 (%2)</source>
        <translation>Der Wert in Zeile %1 (%2)</translation>
    </message>
</context>
<context>
    <name>DSSave</name>
    <message>
        <source>Information</source>
        <translation>Information</translation>
    </message>
    <message>
        <source>%1 now holds a password and could be read by other users of this computer. It is now readable by you only.</source>
        <translation>%1 enthält jetzt ein Passwort und könnte von anderen Benutzern dieses Computers gelesen werden. Sie ist jetzt nur noch für Sie lesbar.</translation>
    </message>
</context>
<context>
    <name>DSTemplate</name>
    <message>
        <source>Line %1: %2</source>
        <translation>Zeile %1: %2</translation>
    </message>
    <message>
        <source>the section [%1] names no Driver.</source>
        <translation>der Abschnitt [%1] nennt keinen Treiber (Driver).</translation>
    </message>
    <message>
        <source>a section header must end with &quot;]&quot;.</source>
        <translation>eine Abschnittsüberschrift muss mit „]“ enden.</translation>
    </message>
    <message>
        <source>the section has no name.</source>
        <translation>der Abschnitt hat keinen Namen.</translation>
    </message>
    <message>
        <source>[%1] is not a data source; a template holds data sources only.</source>
        <translation>[%1] ist keine Datenquelle; eine Vorlage enthält nur Datenquellen.</translation>
    </message>
    <message>
        <source>the data source &quot;%1&quot; is already defined on line %2.</source>
        <translation>die Datenquelle „%1“ ist bereits in Zeile %2 definiert.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is neither a section, a key = value line nor a comment.</source>
        <translation>„%1“ ist weder ein Abschnitt noch eine Zeile Schlüssel = Wert noch ein Kommentar.</translation>
    </message>
    <message>
        <source>the line has a value but no key.</source>
        <translation>die Zeile hat einen Wert, aber keinen Schlüssel.</translation>
    </message>
    <message>
        <source>the key &quot;%1&quot; stands outside any section.</source>
        <translation>der Schlüssel „%1“ steht außerhalb jedes Abschnitts.</translation>
    </message>
    <message>
        <source>the key &quot;%1&quot; appears twice in [%2].</source>
        <translation>der Schlüssel „%1“ kommt in [%2] zweimal vor.</translation>
    </message>
    <message>
        <source>the Driver of [%1] is empty.</source>
        <translation>der Driver von [%1] ist leer.</translation>
    </message>
    <message>
        <source>The template holds NUL bytes; it is not a text file.</source>
        <translation>Die Vorlage enthält NUL-Bytes; sie ist keine Textdatei.</translation>
    </message>
    <message>
        <source>The template is not UTF-8 text.</source>
        <translation>Die Vorlage ist kein UTF-8-Text.</translation>
    </message>
    <message>
        <source>The installer refused the write.</source>
        <translation>Der Installer hat das Schreiben abgelehnt.</translation>
    </message>
    <message>
        <source>%1 cannot be read: %2</source>
        <translation>%1 kann nicht gelesen werden: %2</translation>
    </message>
    <message>
        <source>%1 could not be removed again.</source>
        <translation>%1 konnte nicht wieder entfernt werden.</translation>
    </message>
    <message>
        <source>The data source &quot;%1&quot; is listed twice.</source>
        <translation>Die Datenquelle „%1“ ist zweimal aufgeführt.</translation>
    </message>
    <message>
        <source>A data source named &quot;%1&quot; already exists in %2.</source>
        <translation>In %2 gibt es bereits eine Datenquelle namens „%1“.</translation>
    </message>
    <message>
        <source>The template holds no data source.</source>
        <translation>Die Vorlage enthält keine Datenquelle.</translation>
    </message>
    <message>
        <source>No data source named &quot;%1&quot; in %2.</source>
        <translation>Keine Datenquelle namens „%1“ in %2.</translation>
    </message>
    <message>
        <source>the driver &quot;%1&quot; is not installed.</source>
        <translation>der Treiber „%1“ ist nicht installiert.</translation>
    </message>
    <message>
        <source> Nothing was imported; %1 is as it was.</source>
        <translation> Es wurde nichts importiert; %1 ist, wie sie war.</translation>
    </message>
    <message>
        <source> %1 was changed by another program meanwhile, so it was left as it is; part of the import may be in it.</source>
        <translation> %1 wurde inzwischen von einem anderen Programm geändert und blieb daher, wie sie ist; ein Teil des Imports kann darin stehen.</translation>
    </message>
    <message>
        <source> Nothing was imported.</source>
        <translation> Es wurde nichts importiert.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; could not be written: %2</source>
        <translation>„%1“ konnte nicht geschrieben werden: %2</translation>
    </message>
    <message>
        <source>%1 copy</source>
        <translation>%1 Kopie</translation>
    </message>
    <message>
        <source>%1 copy %2</source>
        <translation>%1 Kopie %2</translation>
    </message>
    <message>
        <source> Part of the import may be in %1: putting it back as it was failed (%2). The backup copy taken before the import, in %3, holds it as it was.</source>
        <translation> Ein Teil des Imports kann in %1 stehen: Die Datei wiederherzustellen, wie sie war, ist fehlgeschlagen (%2). Die vor dem Import angelegte Sicherung in %3 enthält sie, wie sie war.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; was written, but %2 does not read it back as the template has it: iODBC changed or lost a key or value.</source>
        <translation>„%1“ wurde geschrieben, wird aber aus %2 nicht so zurückgelesen, wie die Vorlage sie hat: iODBC hat einen Schlüssel oder Wert geändert oder verloren.</translation>
    </message>
</context>
<context>
    <name>DSTracing</name>
    <message>
        <source>The trace file name contains a line break or other control character.</source>
        <translation>Der Name der Protokolldatei enthält einen Zeilenumbruch oder ein anderes Steuerzeichen.</translation>
    </message>
    <message>
        <source>The trace file must be given with its whole path (starting with &quot;/&quot;), since every program would otherwise look for it in its own working folder.</source>
        <translation>Die Protokolldatei muss mit ihrem vollständigen Pfad (beginnend mit „/“) angegeben werden, da sonst jedes Programm sie in seinem eigenen Arbeitsordner suchen würde.</translation>
    </message>
    <message>
        <source>The Trace value contains a control character.</source>
        <translation>Der Wert von Trace enthält ein Steuerzeichen.</translation>
    </message>
    <message>
        <source>The tracing settings in %1 were changed by another program since the page was read; nothing was saved. Read the page again.</source>
        <translation>Die Einstellungen der Ablaufverfolgung in %1 wurden von einem anderen Programm geändert, seit die Seite gelesen wurde; es wurde nichts gespeichert. Lesen Sie die Seite neu.</translation>
    </message>
    <message>
        <source>The tracing settings cannot be saved in %1.</source>
        <translation>Die Einstellungen der Ablaufverfolgung können nicht in %1 gespeichert werden.</translation>
    </message>
    <message>
        <source>The tracing settings do not read back from %1 as saved.</source>
        <translation>Die Einstellungen der Ablaufverfolgung werden aus %1 nicht so zurückgelesen, wie sie gespeichert wurden.</translation>
    </message>
    <message>
        <source>The trace file %1 cannot be created: %2.</source>
        <translation>Die Protokolldatei %1 kann nicht angelegt werden: %2.</translation>
    </message>
    <message>
        <source>The trace file %1 cannot be cleared: %2.</source>
        <translation>Die Protokolldatei %1 kann nicht geleert werden: %2.</translation>
    </message>
    <message>
        <source>The trace file %1 cannot be made: the folder %2 does not exist.</source>
        <translation>Die Ablaufverfolgungsdatei %1 kann nicht angelegt werden: Der Ordner %2 existiert nicht.</translation>
    </message>
    <message>
        <source>The trace file %1 cannot be made: you may not write in the folder %2.</source>
        <translation>Die Ablaufverfolgungsdatei %1 kann nicht angelegt werden: Sie dürfen im Ordner %2 nicht schreiben.</translation>
    </message>
    <message>
        <source>The trace file %1 is a folder. Name a file in it, for example %1/odbc-trace.log.</source>
        <translation>Die Ablaufverfolgungsdatei %1 ist ein Ordner. Nennen Sie eine Datei darin, zum Beispiel %1/odbc-trace.log.</translation>
    </message>
    <message>
        <source>The trace file %1 is not a plain file (a FIFO, device or socket); programs tracing into it could block.</source>
        <translation>Die Ablaufverfolgungsdatei %1 ist keine gewöhnliche Datei (ein FIFO, ein Gerät oder ein Socket); Programme, die in sie schreiben, könnten hängen bleiben.</translation>
    </message>
    <message>
        <source>The trace file %1 cannot be written by you.</source>
        <translation>Die Ablaufverfolgungsdatei %1 kann von Ihnen nicht geschrieben werden.</translation>
    </message>
    <message>
        <source>iODBC reads Trace and TraceFile from the [ODBC] section of odbc.ini, each key from your file first and from the system&apos;s when yours does not have it.</source>
        <translation>iODBC liest Trace und TraceFile aus dem Abschnitt [ODBC] der odbc.ini, jeden Schlüssel zuerst aus Ihrer Datei und aus der des Systems, wenn Ihre ihn nicht hat.</translation>
    </message>
    <message>
        <source>Trace = 1 (iODBC also takes &quot;on&quot; and &quot;yes&quot;). A program reads it when it opens its first ODBC environment.</source>
        <translation>Trace = 1 (iODBC nimmt auch „on“ und „yes“). Ein Programm liest es, wenn es seine erste ODBC-Umgebung öffnet.</translation>
    </message>
    <message>
        <source>TraceFile. iODBC replaces $U by the user name, $H by the home folder, $P by the process id, $T by the time the program started and $$ by a dollar sign; &quot;stderr&quot; writes to the program&apos;s error output. Every program that starts tracing empties the file first.</source>
        <translation>TraceFile. iODBC ersetzt $U durch den Benutzernamen, $H durch den Persönlichen Ordner, $P durch die Prozesskennung, $T durch die Startzeit des Programms und $$ durch ein Dollarzeichen; „stderr“ schreibt in die Fehlerausgabe des Programms. Jedes Programm, das die Ablaufverfolgung beginnt, leert die Datei zuerst.</translation>
    </message>
    <message>
        <source>%1 reads Trace and TraceFile from the [ODBC] section of odbcinst.ini: the system&apos;s when it has that section, else yours. Its installer writes only the system file.</source>
        <translation>%1 liest Trace und TraceFile aus dem Abschnitt [ODBC] der odbcinst.ini: aus der des Systems, wenn sie diesen Abschnitt hat, sonst aus Ihrer. Sein Installer schreibt nur die Datei des Systems.</translation>
    </message>
    <message>
        <source>Trace = Yes (%1 also takes &quot;on&quot; and &quot;1&quot;). A program reads it when it opens its first ODBC environment.</source>
        <translation>Trace = Yes (%1 nimmt auch „on“ und „1“). Ein Programm liest es, wenn es seine erste ODBC-Umgebung öffnet.</translation>
    </message>
    <message>
        <source>TraceFile: the whole path of the file %1 writes every call into, as it stands.</source>
        <translation>TraceFile: der ganze Pfad der Datei, in die %1 jeden Aufruf schreibt, so wie er dasteht.</translation>
    </message>
    <message>
        <source>The value of %1</source>
        <translation>Der Wert von %1</translation>
    </message>
</context>
<context>
    <name>InstallerWriterChild</name>
    <message>
        <source>exit code %1</source>
        <translation>Rückgabewert %1</translation>
    </message>
    <message>
        <source>malformed answer</source>
        <translation>fehlerhafte Antwort</translation>
    </message>
    <message>
        <source>no answer within %1 s</source>
        <translation>keine Antwort innerhalb von %1 s</translation>
    </message>
</context>
<context>
    <name>MessageDialog</name>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
</context>
<context>
    <name>ODBCLibraryProbe</name>
    <message>
        <source>unknown reason</source>
        <translation>unbekannter Grund</translation>
    </message>
</context>
<context>
    <name>ODBCWide</name>
    <message numerus="yes">
        <source>The message could not be read: none of its %n character(s) is valid text.</source>
        <translation>
            <numerusform>Die Meldung konnte nicht gelesen werden: Ihr %n Zeichen ist kein gültiger Text.</numerusform>
            <numerusform>Die Meldung konnte nicht gelesen werden: Keines ihrer %n Zeichen ist gültiger Text.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>(%n character(s) of the message could not be read and are left out.)</source>
        <translation>
            <numerusform>(%n Zeichen der Meldung konnte nicht gelesen werden und wurde weggelassen.)</numerusform>
            <numerusform>(%n Zeichen der Meldung konnten nicht gelesen werden und wurden weggelassen.)</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>ODBC_Classes</name>
    <message>
        <source>Can&apos;t initialize SQL environment. Error %1</source>
        <translation>SQL-Umgebung kann nicht initialisiert werden. Fehler %1</translation>
    </message>
</context>
<context>
    <name>ODBC_DSN</name>
    <message>
        <source>%1 can&apos;t be loaded</source>
        <translation>%1 kann nicht geladen werden</translation>
    </message>
    <message>
        <source>CLI function is not linked</source>
        <translation>CLI-Funktion ist nicht gebunden</translation>
    </message>
</context>
<context>
    <name>TBackupChooser</name>
    <message>
        <source>Restore a backup</source>
        <translation>Sicherung wiederherstellen</translation>
    </message>
    <message>
        <source>&amp;Backups of %1, newest first:</source>
        <translation>&amp;Sicherungen von %1, die neueste zuerst:</translation>
    </message>
</context>
<context>
    <name>TConfigFilesDialog</name>
    <message>
        <source>&amp;Close</source>
        <translation>&amp;Schließen</translation>
    </message>
    <message>
        <source>%1 (not installed)</source>
        <translation>%1 (nicht installiert)</translation>
    </message>
</context>
<context>
    <name>TConfigFilesPanel</name>
    <message>
        <source>yes</source>
        <translation>ja</translation>
    </message>
    <message>
        <source>no</source>
        <translation>nein</translation>
    </message>
    <message>
        <source>Used for</source>
        <translation>Verwendet für</translation>
    </message>
    <message>
        <source>File or folder</source>
        <translation>Datei oder Ordner</translation>
    </message>
    <message>
        <source>Exists</source>
        <translation>Vorhanden</translation>
    </message>
    <message>
        <source>Readable</source>
        <translation>Lesbar</translation>
    </message>
    <message>
        <source>Writable</source>
        <translation>Beschreibbar</translation>
    </message>
    <message>
        <source>Configuration files</source>
        <translation>Konfigurationsdateien</translation>
    </message>
    <message>
        <source>&amp;Open folder</source>
        <translation>&amp;Ordner öffnen</translation>
    </message>
    <message>
        <source>The folder %1 cannot be opened.</source>
        <translation>Der Ordner %1 kann nicht geöffnet werden.</translation>
    </message>
    <message>
        <source>Driver manager: %1</source>
        <translation>Treiber-Manager: %1</translation>
    </message>
    <message>
        <source>The files the driver manager uses now, whether each exists and may be read and written</source>
        <translation>Die Dateien, die der Treibermanager jetzt verwendet, ob jede existiert und gelesen und geschrieben werden darf</translation>
    </message>
</context>
<context>
    <name>TConnectionTestProgress</name>
    <message>
        <source>Connecting with the driver &quot;%1&quot;...</source>
        <translation>Verbindung mit dem Treiber „%1“ wird hergestellt...</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>&amp;Abbrechen</translation>
    </message>
    <message>
        <source>%1 s of at most %2 s</source>
        <translation>%1 s von höchstens %2 s</translation>
    </message>
    <message>
        <source>%1: connected.</source>
        <translation>%1: verbunden.</translation>
    </message>
    <message>
        <source>%1: not connected.</source>
        <translation>%1: nicht verbunden.</translation>
    </message>
</context>
<context>
    <name>TDamagedFilePanel</name>
    <message>
        <source>&amp;Cancel</source>
        <translation>&amp;Abbrechen</translation>
    </message>
    <message>
        <source>%1 bytes</source>
        <translation>%1 Bytes</translation>
    </message>
    <message>
        <source>  (damaged too)</source>
        <translation>  (ebenfalls beschädigt)</translation>
    </message>
    <message>
        <source>&amp;Restore</source>
        <translation>&amp;Wiederherstellen</translation>
    </message>
    <message>
        <source>&amp;Write</source>
        <translation>&amp;Schreiben</translation>
    </message>
    <message>
        <source>There is no backup of %1 in %2.</source>
        <translation>In %2 gibt es keine Sicherung von %1.</translation>
    </message>
    <message>
        <source>No backup of %1 can be offered: %2</source>
        <translation>Es kann keine Sicherung von %1 angeboten werden: %2</translation>
    </message>
    <message>
        <source>The backup %1 cannot be used; nothing was changed.</source>
        <translation>Die Sicherung %1 kann nicht verwendet werden; es wurde nichts geändert.</translation>
    </message>
    <message>
        <source>%1 was restored from %2. The damaged file was kept as %3.</source>
        <translation>%1 wurde aus %2 wiederhergestellt. Die beschädigte Datei wurde als %3 aufbewahrt.</translation>
    </message>
    <message>
        <source>%1 was repaired. The damaged file was kept as %2.</source>
        <translation>%1 wurde repariert. Die beschädigte Datei wurde als %2 aufbewahrt.</translation>
    </message>
</context>
<context>
    <name>TDamagedFileRow</name>
    <message>
        <source>Restore a bac&amp;kup...</source>
        <translation>Si&amp;cherung wiederherstellen...</translation>
    </message>
    <message>
        <source>Repa&amp;ir...</source>
        <translation>Repar&amp;ieren...</translation>
    </message>
    <message>
        <source>&amp;Open folder</source>
        <translation>&amp;Ordner öffnen</translation>
    </message>
</context>
<context>
    <name>TDataSourceEditor</name>
    <message>
        <source>Data Source &amp;Name (DSN)</source>
        <translation>Datenquellen&amp;name (DSN)</translation>
    </message>
    <message>
        <source>&amp;Description</source>
        <translation>&amp;Beschreibung</translation>
    </message>
    <message>
        <source>Keyword</source>
        <translation>Schlüsselwort</translation>
    </message>
    <message>
        <source>Value</source>
        <translation>Wert</translation>
    </message>
    <message>
        <source>&amp;Add</source>
        <translation>&amp;Hinzufügen</translation>
    </message>
    <message>
        <source>&amp;Remove</source>
        <translation>&amp;Entfernen</translation>
    </message>
    <message>
        <source>&amp;Test Connection</source>
        <translation>Verbindung &amp;testen</translation>
    </message>
    <message>
        <source>Keywords and values</source>
        <translation>Schlüsselwörter und Werte</translation>
    </message>
    <message>
        <source>The keys of the data source, one per row; F2 edits a cell</source>
        <translation>Die Schlüssel der Datenquelle, einer je Zeile; F2 bearbeitet eine Zelle</translation>
    </message>
    <message>
        <source>Connects with what is entered, without saving it</source>
        <translation>Verbindet mit dem Eingegebenen, ohne es zu speichern</translation>
    </message>
    <message>
        <source>%1 Configuration</source>
        <translation>Konfiguration von %1</translation>
    </message>
</context>
<context>
    <name>TDataSourceFrame</name>
    <message>
        <source>A data source named &quot;%1&quot; already exists. Replace it?</source>
        <translation>Es gibt bereits eine Datenquelle namens „%1“. Ersetzen?</translation>
    </message>
    <message>
        <source>%1 is readable by every user of this computer, so every one of them will be able to read the password of &quot;%2&quot;. Save it there anyway?</source>
        <translation>%1 ist für jeden Benutzer dieses Computers lesbar, daher wird jeder von ihnen das Passwort von „%2“ lesen können. Trotzdem dort speichern?</translation>
    </message>
    <message>
        <source>&quot;%1&quot; was changed in %2 by another program after you opened it here. Save your version over that change?</source>
        <translation>„%1“ wurde in %2 von einem anderen Programm geändert, nachdem Sie es hier geöffnet haben. Ihre Fassung über diese Änderung speichern?</translation>
    </message>
    <message>
        <source>&quot;%1&quot; does not read back from %2 as it was saved. Look at the file and try again.</source>
        <translation>„%1“ wird aus %2 nicht so zurückgelesen, wie es gespeichert wurde. Sehen Sie sich die Datei an und versuchen Sie es erneut.</translation>
    </message>
    <message>
        <source>The data source &quot;%1&quot; was not found in %2; nothing was removed.</source>
        <translation>Die Datenquelle „%1“ wurde in %2 nicht gefunden; es wurde nichts entfernt.</translation>
    </message>
    <message>
        <source>The data source &quot;%1&quot; could not be removed from %2.</source>
        <translation>Die Datenquelle „%1“ konnte nicht aus %2 entfernt werden.</translation>
    </message>
    <message>
        <source>add</source>
        <translation>Hinzufügen</translation>
    </message>
    <message>
        <source>configure</source>
        <translation>Konfigurieren</translation>
    </message>
    <message>
        <source>Are you sure you want to remove the &quot;%1&quot;?</source>
        <translation>Möchten Sie „%1“ wirklich entfernen?</translation>
    </message>
    <message>
        <source>remove</source>
        <translation>Entfernen</translation>
    </message>
    <message>
        <source>Data sources</source>
        <translation>Datenquellen</translation>
    </message>
    <message>
        <source>Name, description and driver of each data source</source>
        <translation>Name, Beschreibung und Treiber jeder Datenquelle</translation>
    </message>
    <message>
        <source>&amp;Test Connection</source>
        <translation>Verbindung &amp;testen</translation>
    </message>
    <message>
        <source>File: %1</source>
        <translation>Datei: %1</translation>
    </message>
    <message>
        <source>Reading the descriptions: %1 of %2</source>
        <translation>Beschreibungen werden gelesen: %1 von %2</translation>
    </message>
    <message>
        <source>%1 &quot;%2&quot;</source>
        <comment>undo step: verb and data source</comment>
        <translation>%1 von „%2“</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Description</source>
        <translation>Beschreibung</translation>
    </message>
    <message>
        <source>Driver</source>
        <translation>Treiber</translation>
    </message>
    <message>
        <source>%1 Configure opens the generic editor.</source>
        <translation>%1 Konfigurieren öffnet den allgemeinen Editor.</translation>
    </message>
    <message>
        <source>The driver &quot;%1&quot; is not installed.</source>
        <translation>Der Treiber „%1“ ist nicht installiert.</translation>
    </message>
    <message>
        <source>The library of the driver &quot;%1&quot;, %2, is missing.</source>
        <translation>Die Bibliothek des Treibers „%1“, %2, fehlt.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; does not read back from %2 as it was written. Look at the file and try again.</source>
        <translation>„%1“ wird aus %2 nicht so zurückgelesen, wie es geschrieben wurde. Sehen Sie sich die Datei an und versuchen Sie es erneut.</translation>
    </message>
    <message>
        <source>ODBC templates (*.ini *.odbc);;All files (*)</source>
        <translation>ODBC-Vorlagen (*.ini *.odbc);;Alle Dateien (*)</translation>
    </message>
    <message>
        <source>Export Data Sources</source>
        <translation>Datenquellen exportieren</translation>
    </message>
    <message>
        <source>Import Data Sources</source>
        <translation>Datenquellen importieren</translation>
    </message>
    <message>
        <source>%1 is readable by every user of this computer, so every one of them will be able to read the passwords of %2. Write them there anyway?</source>
        <translation>%1 ist für jeden Benutzer dieses Computers lesbar, daher wird jeder von ihnen die Passwörter von %2 lesen können. Trotzdem dorthin schreiben?</translation>
    </message>
    <message>
        <source>%1 already holds %2. Replace it?</source>
        <translation>%1 enthält bereits %2. Ersetzen?</translation>
    </message>
    <message>
        <source>%1 already holds %2. Replace them?</source>
        <translation>%1 enthält bereits %2. Alle ersetzen?</translation>
    </message>
    <message>
        <source>&quot;%1&quot; was changed in %2 by another program while it was copied; it was copied but not removed here.</source>
        <translation>„%1“ wurde in %2 von einem anderen Programm geändert, während es kopiert wurde; es wurde kopiert, hier aber nicht entfernt.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; could not be removed from %2.</source>
        <translation>„%1“ konnte nicht aus %2 entfernt werden.</translation>
    </message>
    <message>
        <source>replaces</source>
        <translation>ersetzt</translation>
    </message>
    <message>
        <source>new</source>
        <translation>neu</translation>
    </message>
    <message>
        <source>&amp;More</source>
        <translation>&amp;Weitere</translation>
    </message>
    <message>
        <source>&amp;Duplicate...</source>
        <translation>&amp;Duplizieren...</translation>
    </message>
    <message>
        <source>Export &amp;Selected...</source>
        <translation>Ausgewählte e&amp;xportieren...</translation>
    </message>
    <message>
        <source>Export &amp;All...</source>
        <translation>&amp;Alle exportieren...</translation>
    </message>
    <message>
        <source>&amp;Import...</source>
        <translation>&amp;Importieren...</translation>
    </message>
    <message>
        <source>&amp;Copy to System</source>
        <translation>Nach System &amp;kopieren</translation>
    </message>
    <message>
        <source>&amp;Copy to User</source>
        <translation>Nach Benutzer &amp;kopieren</translation>
    </message>
    <message>
        <source>&amp;Move to System</source>
        <translation>Nach System &amp;verschieben</translation>
    </message>
    <message>
        <source>&amp;Move to User</source>
        <translation>Nach Benutzer &amp;verschieben</translation>
    </message>
    <message>
        <source>%1 is damaged; repair it on its own page first.</source>
        <translation>%1 ist beschädigt; reparieren Sie die Datei zuerst auf ihrer eigenen Seite.</translation>
    </message>
    <message>
        <source>Include passwords in the template? Anyone who can read the file can read them; it will be readable by you only.</source>
        <translation>Passwörter in die Vorlage aufnehmen? Jeder, der die Datei lesen kann, kann sie lesen; sie wird nur für Sie lesbar sein.</translation>
    </message>
    <message>
        <source>import</source>
        <translation>Import</translation>
    </message>
    <message>
        <source>%1 data sources</source>
        <translation>%1 Datenquellen</translation>
    </message>
    <message>
        <source>%1 was changed in %2 by another program after this step. Write over that change?</source>
        <translation>%1 wurde nach diesem Schritt von einem anderen Programm in %2 geändert. Diese Änderung überschreiben?</translation>
    </message>
</context>
<context>
    <name>TDriverEditor</name>
    <message>
        <source>Add Driver</source>
        <translation>Treiber hinzufügen</translation>
    </message>
    <message>
        <source>Configure Driver</source>
        <translation>Treiber konfigurieren</translation>
    </message>
    <message>
        <source>&amp;Name:</source>
        <translation>&amp;Name:</translation>
    </message>
    <message>
        <source>System (all users): %1</source>
        <translation>System (alle Benutzer): %1</translation>
    </message>
    <message>
        <source>User (only you): %1</source>
        <translation>Benutzer (nur Sie): %1</translation>
    </message>
    <message>
        <source>&amp;File:</source>
        <translation>&amp;Datei:</translation>
    </message>
    <message>
        <source>Driver &amp;library:</source>
        <translation>Treiber&amp;bibliothek:</translation>
    </message>
    <message>
        <source>&amp;Browse...</source>
        <translation>D&amp;urchsuchen...</translation>
    </message>
    <message>
        <source>&amp;Setup library (optional):</source>
        <translation>&amp;Setup-Bibliothek (optional):</translation>
    </message>
    <message>
        <source>Bro&amp;wse...</source>
        <translation>Dur&amp;chsuchen...</translation>
    </message>
    <message>
        <source>Further &amp;keys:</source>
        <translation>&amp;Weitere Schlüssel:</translation>
    </message>
    <message>
        <source>Keyword</source>
        <translation>Schlüsselwort</translation>
    </message>
    <message>
        <source>Value</source>
        <translation>Wert</translation>
    </message>
    <message>
        <source>&amp;Add Key</source>
        <translation>Schlüssel &amp;hinzufügen</translation>
    </message>
    <message>
        <source>&amp;Remove Key</source>
        <translation>Schlüssel &amp;entfernen</translation>
    </message>
    <message>
        <source>Choose a library</source>
        <translation>Bibliothek wählen</translation>
    </message>
    <message>
        <source>Shared libraries (*.so *.so.* *.dylib);;All files (*)</source>
        <translation>Gemeinsame Bibliotheken (*.so *.so.* *.dylib);;Alle Dateien (*)</translation>
    </message>
</context>
<context>
    <name>TDriverListFrame</name>
    <message>
        <source>Drivers</source>
        <translation>Treiber</translation>
    </message>
    <message>
        <source>Installed drivers</source>
        <translation>Installierte Treiber</translation>
    </message>
    <message>
        <source>Name, ODBC version and library file of each driver</source>
        <translation>Name, ODBC-Version und Bibliotheksdatei jedes Treibers</translation>
    </message>
    <message>
        <source>Re&amp;gister</source>
        <translation>&amp;Registrieren</translation>
    </message>
    <message>
        <source>Regi&amp;ster All</source>
        <translation>&amp;Alle registrieren</translation>
    </message>
    <message>
        <source>C&amp;heck</source>
        <translation>&amp;Prüfen</translation>
    </message>
    <message>
        <source>&amp;Details</source>
        <translation>Detail&amp;s</translation>
    </message>
    <message>
        <source>Copy de&amp;tails</source>
        <translation>Details k&amp;opieren</translation>
    </message>
    <message>
        <source>Driver</source>
        <translation>Treiber</translation>
    </message>
    <message>
        <source>Version</source>
        <translation>Version</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Datei</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>Not registered: [ODBC Drivers] of the %1 does not name it, so iODBC does not list it. Register adds it (with the library&apos;s full path).</source>
        <translation>Nicht registriert: [ODBC Drivers] der %1 nennt ihn nicht, daher führt iODBC ihn nicht auf. Registrieren trägt ihn ein (mit dem vollständigen Pfad der Bibliothek).</translation>
    </message>
    <message>
        <source>Not registered</source>
        <translation>Nicht registriert</translation>
    </message>
    <message>
        <source>Library not found</source>
        <translation>Bibliothek nicht gefunden</translation>
    </message>
    <message>
        <source>%1 does not exist.</source>
        <translation>%1 existiert nicht.</translation>
    </message>
    <message>
        <source>Not registered:

%1</source>
        <translation>Nicht registriert:

%1</translation>
    </message>
    <message>
        <source>Nothing can be registered:

%1</source>
        <translation>Nichts kann registriert werden:

%1</translation>
    </message>
    <message>
        <source>%1: %2.

It cannot work with iODBC as it stands. Register it anyway? This writes:

%3 (%4)</source>
        <translation>%1: %2.

So kann er nicht mit iODBC arbeiten. Trotzdem registrieren? Geschrieben wird:

%3 (%4)</translation>
    </message>
    <message>
        <source>Register these drivers? This writes:

%1</source>
        <translation>Diese Treiber registrieren? Geschrieben wird:

%1</translation>
    </message>
    <message>
        <source>

Skipped, as they cannot work with iODBC:
%1</source>
        <translation>

Übersprungen, da sie nicht mit iODBC arbeiten können:
%1</translation>
    </message>
    <message>
        <source>Neither odbcinst.ini holds a section for the driver &quot;%1&quot;.</source>
        <translation>Keine der beiden odbcinst.ini enthält einen Abschnitt für den Treiber „%1“.</translation>
    </message>
    <message>
        <source>Are you sure you want to remove the driver &quot;%1&quot; from the %2 (%3)?</source>
        <translation>Möchten Sie den Treiber „%1“ wirklich aus der %2 (%3) entfernen?</translation>
    </message>
    <message>
        <source>

These data sources use it and will not work without it:
%1</source>
        <translation>

Diese Datenquellen verwenden ihn und funktionieren ohne ihn nicht:
%1</translation>
    </message>
    <message>
        <source>%1: %2

%3</source>
        <translation>%1: %2

%3</translation>
    </message>
    <message>
        <source>Checking the driver &quot;%1&quot;...</source>
        <translation>Der Treiber „%1“ wird geprüft ...</translation>
    </message>
    <message>
        <source>&quot;%1&quot; cannot work with %2: %3</source>
        <translation>„%1“ kann nicht mit %2 arbeiten: %3</translation>
    </message>
    <message>
        <source>The driver &quot;%1&quot; cannot work with %2: %3

%4

Write it to the file anyway?</source>
        <translation>Der Treiber &quot;%1&quot; kann nicht mit %2 arbeiten: %3

%4

Trotzdem in die Datei schreiben?</translation>
    </message>
</context>
<context>
    <name>TFileDSNFrame</name>
    <message>
        <source>Folder of file data sources</source>
        <translation>Ordner der Dateidatenquellen</translation>
    </message>
    <message>
        <source>File data sources</source>
        <translation>Dateidatenquellen</translation>
    </message>
    <message>
        <source>Name, driver and description of each .dsn file</source>
        <translation>Name, Treiber und Beschreibung jeder .dsn-Datei</translation>
    </message>
    <message>
        <source>Change &amp;folder...</source>
        <translation>&amp;Ordner ändern...</translation>
    </message>
    <message>
        <source>Folder: </source>
        <translation>Ordner: </translation>
    </message>
    <message>
        <source> (does not exist yet)</source>
        <translation> (existiert noch nicht)</translation>
    </message>
    <message>
        <source>The environment variable FILEDSNPATH sets the folder.</source>
        <translation>Die Umgebungsvariable FILEDSNPATH legt den Ordner fest.</translation>
    </message>
    <message>
        <source>Saved as FileDSNPath in the [ODBC] section of your odbcinst.ini.</source>
        <translation>Wird als FileDSNPath im Abschnitt [ODBC] Ihrer odbcinst.ini gespeichert.</translation>
    </message>
    <message>
        <source>Keep file data sources in &quot;%1&quot;?

The folder is saved as FileDSNPath in the [ODBC] section of your odbcinst.ini, where iODBC and every program using it look for file data sources.</source>
        <translation>Dateidatenquellen in „%1“ ablegen?

Der Ordner wird als FileDSNPath im Abschnitt [ODBC] Ihrer odbcinst.ini gespeichert, wo iODBC und jedes Programm, das es verwendet, nach Dateidatenquellen suchen.</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Driver</source>
        <translation>Treiber</translation>
    </message>
    <message>
        <source>Description</source>
        <translation>Beschreibung</translation>
    </message>
    <message>
        <source> Create it?</source>
        <translation> Anlegen?</translation>
    </message>
    <message>
        <source>A file data source named &quot;%1&quot; already exists. Replace it?</source>
        <translation>Es gibt bereits eine Dateidatenquelle namens „%1“. Ersetzen?</translation>
    </message>
    <message>
        <source>&quot;%1&quot; cannot be opened. %2</source>
        <translation>„%1“ kann nicht geöffnet werden. %2</translation>
    </message>
    <message>
        <source>Are you sure you want to remove the file data source &quot;%1&quot;?

The file %2 is deleted.</source>
        <translation>Möchten Sie die Dateidatenquelle „%1“ wirklich entfernen?

Die Datei %2 wird gelöscht.</translation>
    </message>
</context>
<context>
    <name>TGridDataFrame</name>
    <message>
        <source>&amp;Add...</source>
        <translation>&amp;Hinzufügen...</translation>
    </message>
    <message>
        <source>&amp;Remove</source>
        <translation>&amp;Entfernen</translation>
    </message>
    <message>
        <source>&amp;Configure</source>
        <translation>&amp;Konfigurieren</translation>
    </message>
    <message>
        <source>Copy &amp;name</source>
        <translation>&amp;Namen kopieren</translation>
    </message>
    <message>
        <source>Adds a new entry to the list</source>
        <translation>Fügt der Liste einen neuen Eintrag hinzu</translation>
    </message>
    <message>
        <source>Removes the selected entry, after asking</source>
        <translation>Entfernt nach Rückfrage den ausgewählten Eintrag</translation>
    </message>
    <message>
        <source>Opens the selected entry for editing</source>
        <translation>Öffnet den ausgewählten Eintrag zum Bearbeiten</translation>
    </message>
    <message>
        <source>Re&amp;fresh</source>
        <translation>&amp;Neu laden</translation>
    </message>
    <message>
        <source>Reads the list again from its file</source>
        <translation>Liest die Liste erneut aus ihrer Datei</translation>
    </message>
</context>
<context>
    <name>TImportPreviewForm</name>
    <message>
        <source>Import Data Sources</source>
        <translation>Datenquellen importieren</translation>
    </message>
    <message>
        <source>&amp;Tick the data sources to import:</source>
        <translation>&amp;Datenquellen zum Importieren ankreuzen:</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Driver</source>
        <translation>Treiber</translation>
    </message>
    <message>
        <source>Import as</source>
        <translation>Importieren als</translation>
    </message>
    <message>
        <source>Import into:</source>
        <translation>Importieren in:</translation>
    </message>
    <message>
        <source>&amp;User data sources</source>
        <translation>&amp;Benutzerdatenquellen</translation>
    </message>
    <message>
        <source>&amp;System data sources</source>
        <translation>&amp;Systemdatenquellen</translation>
    </message>
</context>
<context>
    <name>TMainForm</name>
    <message>
        <source>&amp;User DSN</source>
        <translation>Ben&amp;utzer-DSN</translation>
    </message>
    <message>
        <source>S&amp;ystem DSN</source>
        <translation>S&amp;ystem-DSN</translation>
    </message>
    <message>
        <source>File DS&amp;N</source>
        <translation>&amp;Datei-DSN</translation>
    </message>
    <message>
        <source>Dri&amp;vers</source>
        <translation>&amp;Treiber</translation>
    </message>
    <message>
        <source>A&amp;bout</source>
        <translation>In&amp;fo</translation>
    </message>
    <message>
        <source>Version:</source>
        <translation>Version:</translation>
    </message>
    <message>
        <source>&amp;Web:</source>
        <translation>&amp;Web:</translation>
    </message>
    <message>
        <source>E-&amp;mail:</source>
        <translation>&amp;E-Mail:</translation>
    </message>
    <message>
        <source>Pages</source>
        <translation>Seiten</translation>
    </message>
    <message>
        <source>User data sources</source>
        <translation>Benutzerdatenquellen</translation>
    </message>
    <message>
        <source>System data sources</source>
        <translation>Systemdatenquellen</translation>
    </message>
    <message>
        <source>&amp;Tracing</source>
        <translation>Ab&amp;laufverfolgung</translation>
    </message>
    <message>
        <source>Connection &amp;Pooling</source>
        <translation>&amp;Verbindungspooling</translation>
    </message>
    <message>
        <source>Configuration fi&amp;les</source>
        <translation>Konfi&amp;gurationsdateien</translation>
    </message>
    <message>
        <source>&amp;Undo</source>
        <translation>&amp;Rückgängig</translation>
    </message>
    <message>
        <source>&amp;Redo</source>
        <translation>&amp;Wiederholen</translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation>&amp;Bearbeiten</translation>
    </message>
    <message>
        <source>Driver manager:</source>
        <translation>Treiber-Manager:</translation>
    </message>
    <message>
        <source>The driver manager this window works over.</source>
        <translation>Der Treiber-Manager, mit dem dieses Fenster arbeitet.</translation>
    </message>
    <message>
        <source>Driver manager</source>
        <translation>Treiber-Manager</translation>
    </message>
    <message>
        <source>The program works over %1 from its next start; this window stays with %2.</source>
        <translation>Das Programm arbeitet ab seinem nächsten Start mit %1; dieses Fenster bleibt bei %2.</translation>
    </message>
</context>
<context>
    <name>TODBCEditorForm</name>
    <message>
        <source>&amp;OK</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>&amp;Abbrechen</translation>
    </message>
</context>
<context>
    <name>TPoolingFrame</name>
    <message>
        <source>CPProbe: a statement iODBC runs on a pooled connection to find out whether it still works, when the driver cannot tell (for example &quot;SELECT 1&quot;).</source>
        <translation>CPProbe: eine Anweisung, die iODBC auf einer gepoolten Verbindung ausführt, um herauszufinden, ob sie noch funktioniert, wenn der Treiber es nicht sagen kann (zum Beispiel „SELECT 1“).</translation>
    </message>
    <message>
        <source>Retry Wait, in [ODBC Connection Pooling]: seconds iODBC waits before it tries a pooled connection again whose server could not be reached. Empty: no wait.</source>
        <translation>Retry Wait in [ODBC Connection Pooling]: Sekunden, die iODBC wartet, bevor es eine gepoolte Verbindung erneut versucht, deren Server nicht erreichbar war. Leer: keine Wartezeit.</translation>
    </message>
    <message>
        <source>Kept in %1.</source>
        <translation>Gespeichert in %1.</translation>
    </message>
    <message>
        <source>Connection pooling per driver</source>
        <translation>Verbindungspooling je Treiber</translation>
    </message>
    <message>
        <source>Driver</source>
        <translation>Treiber</translation>
    </message>
    <message>
        <source>Time-out (s)</source>
        <translation>Zeitlimit (s)</translation>
    </message>
    <message>
        <source>Probe statement</source>
        <translation>Prüfanweisung</translation>
    </message>
    <message>
        <source>Retry &amp;wait (s):</source>
        <translation>&amp;Wartezeit vor neuem Versuch (s):</translation>
    </message>
    <message>
        <source>&amp;Save</source>
        <translation>&amp;Speichern</translation>
    </message>
    <message>
        <source>&amp;Revert</source>
        <translation>&amp;Zurücksetzen</translation>
    </message>
    <message>
        <source>Each driver the driver manager lists, with its pooling settings</source>
        <translation>Jeder Treiber, den der Treiber-Manager aufführt, mit seinen Pooling-Einstellungen</translation>
    </message>
    <message>
        <source>Pool the connections of every progra&amp;m</source>
        <translation>Verbindungen jedes Progra&amp;mms poolen</translation>
    </message>
</context>
<context>
    <name>TRepairPreview</name>
    <message>
        <source>Repair %1</source>
        <translation>%1 reparieren</translation>
    </message>
    <message>
        <source>The %1 NUL byte(s) are taken out and nothing else changes. A copy of the damaged file is kept. The file will then &amp;read:</source>
        <translation>Die %1 NUL-Byte(s) werden entfernt, sonst ändert sich nichts. Eine Kopie der beschädigten Datei wird aufbewahrt. Die Datei &amp;lautet danach:</translation>
    </message>
</context>
<context>
    <name>TSelectDriverForm</name>
    <message>
        <source>Choose a driver</source>
        <translation>Treiber wählen</translation>
    </message>
</context>
<context>
    <name>TTraceViewer</name>
    <message>
        <source>Trace - %1</source>
        <translation>Ablaufverfolgung - %1</translation>
    </message>
    <message>
        <source>Trace</source>
        <translation>Ablaufverfolgung</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>&amp;Schließen</translation>
    </message>
    <message>
        <source>%1 does not exist yet; it appears here when a program traces.</source>
        <translation>%1 existiert noch nicht; sie erscheint hier, sobald ein Programm die Ablaufverfolgung schreibt.</translation>
    </message>
    <message>
        <source>%1 - %2</source>
        <translation>%1 - %2</translation>
    </message>
    <message>
        <source>(the beginning is not shown)</source>
        <translation>(der Anfang wird nicht angezeigt)</translation>
    </message>
</context>
<context>
    <name>TTracingFrame</name>
    <message>
        <source>Trace file</source>
        <translation>Protokolldatei</translation>
    </message>
    <message>
        <source>all users</source>
        <translation>alle Benutzer</translation>
    </message>
    <message>
        <source>your configuration</source>
        <translation>Ihre Konfiguration</translation>
    </message>
    <message>
        <source>Settin&amp;gs of:</source>
        <translation>&amp;Einstellungen von:</translation>
    </message>
    <message>
        <source>T&amp;race every ODBC call of programs that start from now on</source>
        <translation>&amp;Jeden ODBC-Aufruf der Programme aufzeichnen, die ab jetzt starten</translation>
    </message>
    <message>
        <source>Bro&amp;wse...</source>
        <translation>Dur&amp;chsuchen...</translation>
    </message>
    <message>
        <source>Trace &amp;file:</source>
        <translation>&amp;Protokolldatei:</translation>
    </message>
    <message>
        <source>&amp;Save</source>
        <translation>&amp;Speichern</translation>
    </message>
    <message>
        <source>&amp;Open</source>
        <translation>&amp;Öffnen</translation>
    </message>
    <message>
        <source>Shows the trace file as programs write it.</source>
        <translation>Zeigt die Protokolldatei, während Programme sie schreiben.</translation>
    </message>
    <message>
        <source>&amp;Clear...</source>
        <translation>Lee&amp;ren...</translation>
    </message>
    <message>
        <source>An odbc.ini file is damaged; see the User DSN and System DSN pages.</source>
        <translation>Eine odbc.ini ist beschädigt; siehe die Seiten Benutzer-DSN und System-DSN.</translation>
    </message>
    <message>
        <source>Your configuration (%1)</source>
        <translation>Ihre Konfiguration (%1)</translation>
    </message>
    <message>
        <source>All users (%1)</source>
        <translation>Alle Benutzer (%1)</translation>
    </message>
    <message>
        <source>Programs that start now trace into %1 (set by %2).</source>
        <translation>Programme, die jetzt starten, schreiben die Ablaufverfolgung nach %1 (festgelegt durch %2).</translation>
    </message>
    <message>
        <source>Programs that start now do not trace.</source>
        <translation>Programme, die jetzt starten, schreiben keine Ablaufverfolgung.</translation>
    </message>
    <message>
        <source>The file is in a folder every user can see; a folder of your own is safer.</source>
        <translation>Die Datei liegt in einem Ordner, den jeder Benutzer sehen kann; ein eigener Ordner ist sicherer.</translation>
    </message>
    <message>
        <source>A program running as root traces only into a file that does not exist yet: clear (remove) the old trace first.</source>
        <translation>Ein Programm, das als root läuft, schreibt die Ablaufverfolgung nur in eine Datei, die noch nicht existiert: Leeren (entfernen) Sie zuerst die alte Protokolldatei.</translation>
    </message>
    <message>
        <source>The trace goes to each program&apos;s error output, not to a file.</source>
        <translation>Die Ablaufverfolgung geht in die Fehlerausgabe jedes Programms, nicht in eine Datei.</translation>
    </message>
    <message>
        <source>No program has written a trace file of this name yet.</source>
        <translation>Noch kein Programm hat eine Protokolldatei dieses Namens geschrieben.</translation>
    </message>
    <message>
        <source>Clear the trace file %1? What it holds is lost.</source>
        <translation>Die Protokolldatei %1 leeren? Ihr Inhalt geht verloren.</translation>
    </message>
    <message>
        <source>A trace records everything programs send to their databases: connection strings with their passwords, statements and data, and it slows down every ODBC program that traces. Trace only while you need it, then turn tracing off and clear the file.</source>
        <translation>Eine Ablaufverfolgung zeichnet alles auf, was Programme an ihre Datenbanken senden: Verbindungszeichenfolgen mit ihren Passwörtern, Anweisungen und Daten, und sie verlangsamt jedes ODBC-Programm, dessen Ablauf verfolgt wird. Verfolgen Sie den Ablauf nur, solange Sie es brauchen; schalten Sie die Ablaufverfolgung danach aus und leeren Sie die Datei.</translation>
    </message>
    <message>
        <source>%1 (the driver manager&apos;s default)</source>
        <translation>%1 (Vorgabe des Treiber-Managers)</translation>
    </message>
    <message>
        <source>An odbcinst.ini file is damaged; see the Drivers page.</source>
        <translation>Eine odbcinst.ini ist beschädigt; siehe die Seite Treiber.</translation>
    </message>
    <message>
        <source>Nothing was saved.</source>
        <translation>Nichts wurde gespeichert.</translation>
    </message>
</context>
</TS>
