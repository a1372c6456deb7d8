// Failures in the service's vocabulary: the gRPC code, its name and a message. Every transport
// turns them into its own shape (an in-band stream payload, or Google's JSON error body).

export const Code = {
  INVALID_ARGUMENT: 3,
  NOT_FOUND: 5,
  ALREADY_EXISTS: 6,
  PERMISSION_DENIED: 7,
  FAILED_PRECONDITION: 9,
  UNIMPLEMENTED: 12,
} as const;

export type Status = keyof typeof Code;

const HTTP_STATUS: Record<Status, number> = {
  INVALID_ARGUMENT: 400,
  NOT_FOUND: 404,
  ALREADY_EXISTS: 409,
  PERMISSION_DENIED: 403,
  FAILED_PRECONDITION: 400,
  UNIMPLEMENTED: 501,
};

export class RpcError extends Error {
  constructor(
    readonly status: Status,
    message: string,
  ) {
    super(message);
  }

  get code(): number {
    return Code[this.status];
  }

  get httpStatus(): number {
    return HTTP_STATUS[this.status];
  }

  toJSON(): { error: { code: number; message: string; status: Status } } {
    return { error: { code: this.code, message: this.message, status: this.status } };
  }

  /** Google's REST error body: the HTTP status as `code`. */
  toRestBody(): { error: { code: number; message: string; status: Status } } {
    return { error: { code: this.httpStatus, message: this.message, status: this.status } };
  }
}
