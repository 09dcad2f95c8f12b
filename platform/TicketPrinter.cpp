#include "platform/TicketPrinter.h"

#include <cups/cups.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QSaveFile>
#include <QScopeGuard>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

#include "platform/OwnerOnly.h"

namespace {

// Set from the screen thread, read by the one that prints.
std::atomic<int> g_deviceTimeoutMs{10000};

using Result = TicketPrinter::Result;

Result failure(TicketPrinter::Code code, const QString& message) { return {code, message}; }

QString systemError(int err) { return QString::fromLocal8Bit(std::strerror(err)); }

// Written aside and renamed: the file always holds one whole ticket.
Result toFile(const QString& file, const QByteArray& bytes) {
  QSaveFile f(file);
  // A ticket holds the client's name, address and telephone.
  if (f.open(QIODevice::WriteOnly) && OwnerOnly::restrict(f) && f.write(bytes) == bytes.size() && f.commit()) return {};
  return failure(
      TicketPrinter::AccessError,
      QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(QDir::toNativeSeparators(file), f.errorString()));
}

// Typed names come in capitals; device files have lower-case names.
QString existingDevice(const QString& name, struct stat* st) {
  for (const QString& candidate : {name, name.toLower()})
    if (::stat(QFile::encodeName(candidate).constData(), st) == 0) return candidate;
  return {};
}

Result toDevice(const QString& name, const QByteArray& bytes) {
  struct stat st {};
  const QString path = existingDevice(name, &st);
  if (path.isEmpty())
    return failure(TicketPrinter::Unavailable, QStringLiteral("A impressora \"%1\" não foi encontrada.").arg(name));
  if (!S_ISCHR(st.st_mode))
    return failure(TicketPrinter::Unavailable,
                   QStringLiteral("\"%1\" não é o dispositivo de uma impressora.").arg(path));
  // Never O_CREAT: a name that is not a device must not become a file.
  const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0)
    return failure(TicketPrinter::AccessError,
                   QStringLiteral("Não foi possível abrir a impressora \"%1\": %2").arg(path, systemError(errno)));
  // What was opened is what counts (the name may have changed meanwhile).
  if (::fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode)) {
    ::close(fd);
    return failure(TicketPrinter::Unavailable,
                   QStringLiteral("\"%1\" não é o dispositivo de uma impressora.").arg(path));
  }
  // A serial port would turn LF into CR LF and spoil the control codes.
  termios tio{};
  if (::isatty(fd) && ::tcgetattr(fd, &tio) == 0 && (tio.c_oflag & OPOST)) {
    tio.c_oflag &= ~tcflag_t(OPOST);
    ::tcsetattr(fd, TCSANOW, &tio);
  }
  QElapsedTimer clock;
  clock.start();
  qsizetype done = 0;
  Result r;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
    if (n > 0) {
      done += n;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN) {
      r = failure(TicketPrinter::DeviceIoError,
                  QStringLiteral("Falha ao enviar o cupom para a impressora \"%1\": %2").arg(path, systemError(errno)));
      break;
    }
    const qint64 left = g_deviceTimeoutMs.load() - clock.elapsed();
    pollfd p{fd, POLLOUT, 0};
    if (left <= 0 || ::poll(&p, 1, int(left)) == 0) {
      r = failure(
          TicketPrinter::DeviceIoError,
          QStringLiteral("A impressora \"%1\" não recebeu o cupom: verifique se está ligada e com papel.").arg(path));
      break;
    }
  }
  ::close(fd);
  return r;
}

// A print server that takes the connection and then stops answering
// (stopped, hung) holds the ticket no longer than a device would: every wait
// of the job ends at one deadline.
struct ServerDeadline {
  QDeadlineTimer timer{g_deviceTimeoutMs.load()};
  bool passed = false;
};

// Asked by the library each time a wait for the server has lasted a step.
int keepWaiting(http_t*, void* deadline) {
  auto* d = static_cast<ServerDeadline*>(deadline);
  d->passed = d->passed || d->timer.hasExpired();
  return d->passed ? 0 : 1;
}
constexpr double kWaitStepSeconds = 0.1;

Result noAnswer(const QString& name) {
  return failure(TicketPrinter::DeviceIoError,
                 QStringLiteral("A impressora \"%1\" ou o serviço de impressão não respondeu.").arg(name));
}

// The queue's own name as the server has it (names are matched without
// regard to letter case). The requests go on the connection given, where
// the deadline holds: the library's own look-up, which its job functions
// make too, opens connections of its own and then searches the network.
struct Queue {
  QByteArray name;
  ipp_status_t status;
};
Queue lookUp(http_t* http, const QByteArray& name) {
  char uri[HTTP_MAX_URI];
  httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(), "/printers/%s",
                   name.constData());
  ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, "printer-name");
  ipp_t* response = cupsDoRequest(http, request, "/");
  const auto freed = qScopeGuard([response] { ippDelete(response); });
  ipp_attribute_t* found = ippFindAttribute(response, "printer-name", IPP_TAG_NAME);
  return {found ? QByteArray(ippGetString(found, 0, nullptr)) : name, cupsLastError()};
}

// One raw job with the ticket as its document: the server keeps no job of a
// request that did not arrive whole.
ipp_status_t printJob(http_t* http, const QByteArray& queue, const QByteArray& bytes) {
  const QByteArray resource = "/printers/" + queue;
  char uri[HTTP_MAX_URI];
  httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(), "%s",
                   resource.constData());
  ipp_t* request = ippNewRequest(IPP_OP_PRINT_JOB);
  const auto freed = qScopeGuard([request] { ippDelete(request); });
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr, "Cupom");
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_MIMETYPE, "document-format", nullptr, CUPS_FORMAT_RAW);
  // The length is the whole body's: the request and the ticket after it.
  http_status_t sent = cupsSendRequest(http, request, resource.constData(), ippLength(request) + size_t(bytes.size()));
  if (sent == HTTP_STATUS_CONTINUE) sent = cupsWriteRequestData(http, bytes.constData(), size_t(bytes.size()));
  if (sent != HTTP_STATUS_CONTINUE)
    return cupsLastError() > IPP_STATUS_OK_EVENTS_COMPLETE ? cupsLastError() : IPP_STATUS_ERROR_INTERNAL;
  ippDelete(cupsGetResponse(http, resource.constData()));
  return cupsLastError();
}

Result toCups(const QString& name, const QByteArray& bytes) {
  ServerDeadline deadline;
  const int connectMs = int(std::max<qint64>(1, deadline.timer.remainingTime()));
  http_t* http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, connectMs, nullptr);
  // Refused before the time was up: nothing listens there (no print server
  // on this computer, or it is not running), which waiting would not mend.
  if (!http && !deadline.timer.hasExpired())
    return failure(
        TicketPrinter::DeviceIoError,
        QStringLiteral("A impressora \"%1\" não recebeu o cupom: o serviço de impressão não está disponível.")
            .arg(name));
  if (!http) return noAnswer(name);
  const auto done = qScopeGuard([http] { httpClose(http); });
  httpSetTimeout(http, kWaitStepSeconds, keepWaiting, &deadline);
  const Queue queue = lookUp(http, name.toUtf8());
  const ipp_status_t status =
      queue.status > IPP_STATUS_OK_EVENTS_COMPLETE ? queue.status : printJob(http, queue.name, bytes);
  if (deadline.passed) return noAnswer(name);
  if (status == IPP_STATUS_ERROR_NOT_FOUND)
    return failure(TicketPrinter::Unavailable, QStringLiteral("A impressora \"%1\" não foi encontrada.").arg(name));
  if (status > IPP_STATUS_OK_EVENTS_COMPLETE)
    return failure(
        TicketPrinter::DeviceIoError,
        QStringLiteral("A impressora \"%1\" recusou o cupom: %2").arg(name, QString::fromUtf8(cupsLastErrorString())));
  return {};
}

}  // namespace

void TicketPrinter::setDeviceTimeout(int ms) { g_deviceTimeoutMs = ms; }

TicketPrinter::Result TicketPrinter::print(const QString& printer, const QByteArray& bytes, const QString& folder) {
  if (printer.toUpper() == QStringLiteral("CUPOM")) return toFile(folder + QStringLiteral("/Cupom.txt"), bytes);
  if (printer.trimmed().isEmpty())
    return failure(BadName, QStringLiteral("Nenhuma impressora de cupom foi configurada."));
  if (printer.contains(u'/')) return toDevice(printer, bytes);
  return toCups(printer, bytes);
}
