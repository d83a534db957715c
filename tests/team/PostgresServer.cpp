/*
 * Builds a throwaway PostgreSQL cluster by running the server's own programs through the shell.
 * start() hands out an object only after init() has gone through its steps in order: find the
 * programs, make the folder, the certificates and the cluster, add the settings, start the server,
 * create the database. A failing step leaves its reason in `why`, and the destructor clears up
 * what was made so far. initdb and pg_ctl go through runAsServer, so the data belongs to the user
 * the server runs as, while psql connects as admin over the socket.
 */
#include "tests/team/PostgresServer.h"

#include "tests/cli/CommandRun.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <dirent.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

namespace norvalis::test {

namespace {

// The newest server package installed (/usr/lib/postgresql/VERSION/bin).
std::filesystem::path serverBin()
{
    std::filesystem::path best;
    std::error_code ignored;
    // With the error code, a missing folder gives an empty loop instead of an exception; `best`
    // stays empty and init reports that no server is installed.
    for (const auto& entry : std::filesystem::directory_iterator("/usr/lib/postgresql", ignored))
        if (std::filesystem::exists(entry.path() / "bin" / "pg_ctl") && entry.path() > best)
            best = entry.path();
    return best.empty() ? best : best / "bin";
}

// A loopback port nobody listens on at the moment.
int freePort()
{
    // The port in the zeroed address is 0, which asks the kernel to pick a free one; getsockname
    // then reads the choice back. A result of 0 means that one of the two calls failed.
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    close(fd);
    return port;
}

std::string q(const std::filesystem::path& path)
{
    return CommandRun::quote(path.string());
}

// Appends, so the postgresql.conf written by initdb keeps its contents. The stream is a temporary,
// so the text is flushed and the file closed before the next command reads it.
void writeFile(const std::filesystem::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::app) << text;
}

// Processes whose parent is `parent`.
std::vector<pid_t> children(pid_t parent)
{
    std::vector<pid_t> found;
    DIR* proc = opendir("/proc");
    while (proc) {
        const dirent* entry = readdir(proc);
        if (!entry)
            break;
        // Entries that are not processes, such as "self", turn into 0 and are skipped.
        const pid_t pid = static_cast<pid_t>(std::atoi(entry->d_name));
        if (pid <= 0)
            continue;
        std::ifstream stat("/proc/" + std::string(entry->d_name) + "/stat");
        std::string line;
        std::getline(stat, line);
        // The program name stands in parentheses and may itself contain spaces or parentheses, so
        // the fields are counted from the last one. In "123 (a) b) S 45", the text two places
        // after it is "S 45": state S, parent 45. A process that ended meanwhile gives an empty
        // line and is skipped.
        const size_t close = line.rfind(')');
        if (close == std::string::npos)
            continue;
        std::istringstream rest(line.substr(close + 2));
        char state = 0;
        pid_t ppid = 0;
        rest >> state >> ppid;
        if (ppid == parent)
            found.push_back(pid);
    }
    if (proc)
        closedir(proc);
    return found;
}

} // namespace

std::unique_ptr<PostgresServer> PostgresServer::start(std::string& why)
{
    // The constructor is private, out of reach of make_unique. When init fails, the pointer's
    // destruction removes the folder.
    std::unique_ptr<PostgresServer> server(new PostgresServer());
    if (!server->init(why))
        return nullptr;
    return server;
}

// The change of folder lets commands use relative names such as data and pwfile. The prefix covers
// only the first program of the command.
int PostgresServer::runAsServer(const std::string& command) const
{
    // The server refuses to run as root; as root the test drops to nobody.
    const std::string prefix = geteuid() == 0 ? "setpriv --reuid=nobody --regid=nogroup --clear-groups " : "";
    return CommandRun::run("cd " + q(folder_) + " && " + prefix + command).exitCode;
}

bool PostgresServer::init(std::string& why)
{
    bin_ = serverBin();
    if (bin_.empty()) {
        why = "no PostgreSQL server installed (Debian's postgresql package; scripts/deps.sh installs it)";
        return false;
    }
    std::string pattern = (std::filesystem::temp_directory_path() / "norvalis-pg-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        why = "cannot make a temporary folder";
        return false;
    }
    // Set only once the folder exists, because the destructor takes a non-empty folder_ as
    // something to stop and delete.
    folder_ = pattern;
    // mkdtemp gives access to its owner alone, so when the test runs as root, nobody could not
    // enter the folder without owning it.
    if (geteuid() == 0 && CommandRun::run("chown nobody:nogroup " + q(folder_)).exitCode != 0) {
        why = "cannot hand the folder to nobody";
        return false;
    }
    if (!makeCertificates(why))
        return false;
    writeFile(folder_ / "pwfile", "admin-secret\n");
    if (runAsServer(q(bin_ / "initdb") + " -D data -U admin --pwfile=pwfile -E UTF8 --locale=C.UTF-8 " +
                    "--auth-local=trust --auth-host=scram-sha-256 > initdb.log 2>&1") != 0) {
        why = "initdb failed (see " + (folder_ / "initdb.log").string() + ")";
        return false;
    }
    port_ = freePort();
    // These lines follow initdb's own settings, and PostgreSQL uses the last value when a setting
    // is repeated.
    writeFile(folder_ / "data" / "postgresql.conf",
              "listen_addresses = '127.0.0.1'\nport = " + std::to_string(port_) + "\nunix_socket_directories = '" +
                  folder_.string() + "'\nssl = on\nssl_cert_file = '" + (folder_ / "tls" / "server.crt").string() +
                  "'\nssl_key_file = '" + (folder_ / "tls" / "server.key").string() + "'\nmax_connections = 120\n");
    if (!restart()) {
        why = "the server did not start (see " + (folder_ / "server.log").string() + ")";
        return false;
    }
    int created = 0;
    // Connects to the built-in postgres database, as kDatabase does not exist yet.
    const std::string out = psql(std::string("CREATE DATABASE ") + kDatabase, &created, "postgres");
    if (created != 0)
        why = "cannot create the database: " + out;
    return created == 0;
}

bool PostgresServer::makeCertificates(std::string& why)
{
    const std::filesystem::path tls = folder_ / "tls";
    std::filesystem::create_directories(tls);
    // Clients that verify the host look for it among these names, so both localhost and the
    // address used by tcpUri are listed.
    writeFile(tls / "san.ext", "subjectAltName = DNS:localhost, IP:127.0.0.1\n");
    const std::string openssl = "cd " + q(tls) + " && openssl ";
    // The order counts: the last step signs the request from the third with the key from the
    // first. The second authority signs nothing here, so a client that trusts only it must reject
    // the server.
    const std::vector<std::string> steps = {
        "req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.crt -days 2 -subj /CN=norvalis-test-ca",
        "req -x509 -newkey rsa:2048 -nodes -keyout other-ca.key -out other-ca.crt -days 2 -subj /CN=another-ca",
        "req -newkey rsa:2048 -nodes -keyout server.key -out server.csr -subj /CN=localhost",
        "x509 -req -in server.csr -CA ca.crt -CAkey ca.key -CAcreateserial -out server.crt -days 2 -extfile san.ext",
    };
    for (const std::string& step : steps)
        if (CommandRun::run(openssl + step).exitCode != 0) {
            why = "openssl failed: " + step;
            return false;
        }
    // PostgreSQL refuses a private key that others can read, and the server's user must be able to
    // open it, hence the owner first and then mode 0600.
    const std::string owner = geteuid() == 0 ? "chown -R nobody:nogroup " + q(tls) + " && " : "";
    if (CommandRun::run(owner + "chmod 0600 " + q(tls / "server.key")).exitCode != 0) {
        why = "cannot hand the server key to its user";
        return false;
    }
    return true;
}

PostgresServer::~PostgresServer()
{
    // An empty folder_ means init stopped before making one. The server is stopped before its
    // files go, in immediate mode because the data is thrown away and needs no orderly shutdown.
    // If none was running, pg_ctl's failure is ignored.
    if (!folder_.empty()) {
        runAsServer(q(bin_ / "pg_ctl") + " -D data -m immediate stop > /dev/null 2>&1");
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
}

std::string PostgresServer::socketUri(const std::string& role) const
{
    // No host stands before the slash; libpq takes a host parameter that is an absolute path as
    // the socket's folder.
    return "postgresql://" + role + "@/" + kDatabase + "?host=" + folder_.string() + "&port=" + std::to_string(port_);
}

std::string PostgresServer::tcpUri(const std::string& role) const
{
    return "postgresql://" + role + "@127.0.0.1:" + std::to_string(port_) + "/" + kDatabase;
}

void PostgresServer::addRole(const std::string& role, const std::string& password)
{
    psql("CREATE ROLE " + role + " LOGIN PASSWORD '" + password + "' IN ROLE norvalis_team");
}

std::string PostgresServer::psql(const std::string& sql, int* exitCode, const std::string& database) const
{
    // The SQL goes in on standard input, read by "-f -". ON_ERROR_STOP makes a failing statement
    // show in the exit code. The octal 037 and 036 are the bytes 0x1f and 0x1e.
    const CommandRun run = CommandRun::run(
        q(bin_ / "psql") + " -X -q -At -v ON_ERROR_STOP=1 -F \"$(printf '\\037')\" -R \"$(printf '\\036')\" -d " +
        CommandRun::quote("host=" + folder_.string() + " port=" + std::to_string(port_) + " user=admin dbname=" +
                          database) +
        " -f -", sql);
    if (exitCode)
        *exitCode = run.exitCode;
    std::string out = run.out;
    if (!out.empty() && out.back() == '\n')
        out.pop_back(); // psql ends its output with a line feed whatever the row separator
    return out + run.err;
}

long long PostgresServer::count(const std::string& sql) const
{
    // Reads the leading number; output that does not begin with one, such as an error message,
    // gives 0.
    return std::atoll(psql(sql).c_str());
}

pid_t PostgresServer::postmaster() const
{
    // The first line of this file is the postmaster's process id. Without the file, pid stays 0,
    // which kill() takes as nothing to do.
    std::ifstream pidFile(folder_ / "data" / "postmaster.pid");
    pid_t pid = 0;
    pidFile >> pid;
    return pid;
}

void PostgresServer::kill()
{
    const pid_t pid = postmaster();
    if (pid <= 0)
        return;
    // Listed before the postmaster dies, because its orphans then get another parent and could no
    // longer be found by this one. The wait at the end lasts at most 200 times 25 ms, 5 seconds.
    const std::vector<pid_t> backends = children(pid);
    ::kill(pid, SIGKILL);
    for (const pid_t backend : backends)
        ::kill(backend, SIGKILL);
    // Gone once no process is left to hold the shared memory.
    for (int i = 0; i < 200 && (::kill(pid, 0) == 0 || !children(pid).empty()); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
}

bool PostgresServer::restart()
{
    // With -w, pg_ctl returns once the server is ready or 60 seconds have passed, so true means it
    // can be used at once. Also serves as the first start.
    return runAsServer(q(bin_ / "pg_ctl") + " -D data -l server.log -w -t 60 start > /dev/null 2>&1") == 0;
}

} // namespace norvalis::test
