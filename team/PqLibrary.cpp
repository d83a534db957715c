#include "team/PqLibrary.h"

#include <dlfcn.h>

#include <type_traits>

// The stand-ins below take libpq's own names; hidden, so that a libpq loaded into the process
// never binds its calls to them, even in a program that exports its symbols.
#pragma GCC visibility push(hidden)
#include <libpq-fe.h>
#pragma GCC visibility pop

namespace norvalis {

namespace {

void* library()
{
    static void* const loaded = ::dlopen("libpq.so.5", RTLD_NOW | RTLD_LOCAL);
    return loaded;
}

// Calls the loaded library's function that `Standin` stands in for. No connection exists without
// libpq (TeamUri refuses the setting first), so one that is missing is only ever asked to free or
// read a null object: the call then does nothing and gives a null or zero result.
template <auto Standin, typename... Args>
auto callLoaded(const char* name, Args... args)
{
    using Function = decltype(Standin);
    static const auto real = reinterpret_cast<Function>(PqLibrary::function(name));
    using Result = decltype(real(args...));
    if (real)
        return real(args...);
    if constexpr (!std::is_void_v<Result>)
        return Result{};
}

} // namespace

bool PqLibrary::load()
{
    return library() != nullptr;
}

void* PqLibrary::function(const char* name)
{
    void* loaded = library();
    return loaded ? ::dlsym(loaded, name) : nullptr;
}

} // namespace norvalis

using norvalis::callLoaded;

extern "C" {

PGconn* PQconnectdbParams(const char* const* keywords, const char* const* values, int expandDbname)
{
    return callLoaded<&PQconnectdbParams>("PQconnectdbParams", keywords, values, expandDbname);
}
void PQfinish(PGconn* connection)
{
    callLoaded<&PQfinish>("PQfinish", connection);
}
PQconninfoOption* PQconninfoParse(const char* conninfo, char** error)
{
    return callLoaded<&PQconninfoParse>("PQconninfoParse", conninfo, error);
}
void PQconninfoFree(PQconninfoOption* options)
{
    callLoaded<&PQconninfoFree>("PQconninfoFree", options);
}
void PQfreemem(void* memory)
{
    callLoaded<&PQfreemem>("PQfreemem", memory);
}
ConnStatusType PQstatus(const PGconn* connection)
{
    return callLoaded<&PQstatus>("PQstatus", connection);
}
char* PQerrorMessage(const PGconn* connection)
{
    return callLoaded<&PQerrorMessage>("PQerrorMessage", connection);
}
int PQsetClientEncoding(PGconn* connection, const char* encoding)
{
    return callLoaded<&PQsetClientEncoding>("PQsetClientEncoding", connection, encoding);
}
PQnoticeProcessor PQsetNoticeProcessor(PGconn* connection, PQnoticeProcessor processor, void* argument)
{
    return callLoaded<&PQsetNoticeProcessor>("PQsetNoticeProcessor", connection, processor, argument);
}
PGresult* PQexec(PGconn* connection, const char* query)
{
    return callLoaded<&PQexec>("PQexec", connection, query);
}
PGresult* PQexecParams(PGconn* connection, const char* command, int count, const Oid* types,
                       const char* const* values, const int* lengths, const int* formats, int resultFormat)
{
    return callLoaded<&PQexecParams>("PQexecParams", connection, command, count, types, values, lengths, formats,
                                  resultFormat);
}
PGresult* PQgetResult(PGconn* connection)
{
    return callLoaded<&PQgetResult>("PQgetResult", connection);
}
int PQputCopyData(PGconn* connection, const char* buffer, int bytes)
{
    return callLoaded<&PQputCopyData>("PQputCopyData", connection, buffer, bytes);
}
int PQputCopyEnd(PGconn* connection, const char* error)
{
    return callLoaded<&PQputCopyEnd>("PQputCopyEnd", connection, error);
}
ExecStatusType PQresultStatus(const PGresult* result)
{
    return callLoaded<&PQresultStatus>("PQresultStatus", result);
}
int PQntuples(const PGresult* result)
{
    return callLoaded<&PQntuples>("PQntuples", result);
}
char* PQgetvalue(const PGresult* result, int row, int column)
{
    return callLoaded<&PQgetvalue>("PQgetvalue", result, row, column);
}
int PQgetlength(const PGresult* result, int row, int column)
{
    return callLoaded<&PQgetlength>("PQgetlength", result, row, column);
}
int PQgetisnull(const PGresult* result, int row, int column)
{
    return callLoaded<&PQgetisnull>("PQgetisnull", result, row, column);
}
void PQclear(PGresult* result)
{
    callLoaded<&PQclear>("PQclear", result);
}

} // extern "C"
