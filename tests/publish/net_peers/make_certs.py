#!/usr/bin/env python3
"""Writes the certificates the network tests use into a folder: a test authority (ca.pem), a
server certificate for 127.0.0.1 signed by it (server.pem, server.key) and a self-signed one
(self.pem, self.key)."""
import datetime
import ipaddress
import sys

from cryptography import x509
from cryptography.hazmat.primitives import hashes, serialization
from cryptography.hazmat.primitives.asymmetric import ec
from cryptography.x509.oid import NameOID


def name(text):
    return x509.Name([x509.NameAttribute(NameOID.COMMON_NAME, text)])


def certificate(subject, key, issuer, issuer_key, is_ca):
    now = datetime.datetime.now(datetime.timezone.utc)
    builder = (x509.CertificateBuilder().subject_name(name(subject)).issuer_name(name(issuer))
               .public_key(key.public_key()).serial_number(x509.random_serial_number())
               .not_valid_before(now - datetime.timedelta(days=1))
               .not_valid_after(now + datetime.timedelta(days=30))
               .add_extension(x509.BasicConstraints(ca=is_ca, path_length=None), critical=True))
    if not is_ca:
        builder = builder.add_extension(
            x509.SubjectAlternativeName([x509.IPAddress(ipaddress.ip_address("127.0.0.1")),
                                         x509.DNSName("localhost")]), critical=False)
    return builder.sign(issuer_key, hashes.SHA256())


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)


def key_bytes(key):
    return key.private_bytes(serialization.Encoding.PEM, serialization.PrivateFormat.PKCS8,
                             serialization.NoEncryption())


def main(folder):
    ca_key = ec.generate_private_key(ec.SECP256R1())
    ca = certificate("Test Authority", ca_key, "Test Authority", ca_key, True)
    server_key = ec.generate_private_key(ec.SECP256R1())
    server = certificate("127.0.0.1", server_key, "Test Authority", ca_key, False)
    self_key = ec.generate_private_key(ec.SECP256R1())
    self_signed = certificate("127.0.0.1", self_key, "127.0.0.1", self_key, False)
    write(folder + "/ca.pem", ca.public_bytes(serialization.Encoding.PEM))
    write(folder + "/server.pem", server.public_bytes(serialization.Encoding.PEM))
    write(folder + "/server.key", key_bytes(server_key))
    write(folder + "/self.pem", self_signed.public_bytes(serialization.Encoding.PEM))
    write(folder + "/self.key", key_bytes(self_key))


if __name__ == "__main__":
    main(sys.argv[1])
