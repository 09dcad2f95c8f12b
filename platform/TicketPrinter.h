#pragma once

#include <QByteArray>
#include <QString>

// Sends raw ticket bytes, unchanged, to the printer named in the
// configuration:
//  - "CUPOM" in any letter case: the file Cupom.txt in the program folder,
//    replaced at each ticket;
//  - a path (a name with "/"): an existing character device, such as
//    /dev/usb/lp0 or a serial port; never a file created in its place;
//  - any other name: a print queue of the system (CUPS), as a raw job.
class TicketPrinter {
 public:
  // Error numbers, as the error reporter shows them.
  enum Code {
    Ok = 0,
    BadName = 52,        // no printer name
    DeviceIoError = 57,  // the printer refused or stopped taking the bytes
    Unavailable = 68,    // no such printer
    AccessError = 75,    // the printer or file could not be opened
  };
  struct Result {
    Code code = Ok;
    QString message;
    bool ok() const { return code == Ok; }
  };

  static Result print(const QString& printer, const QByteArray& bytes, const QString& programFolder);

  // How long a device, or the print server, may keep the bytes waiting
  // before the print fails.
  static void setDeviceTimeout(int ms);
};
